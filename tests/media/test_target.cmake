# The libraries of src/ that the tests use: the movie tests play media in
# clips of the program, the colour tests draw through the renderer's
# conversion passes.
set(test_libraries kvn_clips kvn_control kvn_media kvn_render)

# The program's folder (resources/CMakeLists.txt): the loudspeaker picture.
target_compile_definitions(${target} PRIVATE KVN_TEST_PROGRAM_FOLDER="${CMAKE_BINARY_DIR}/bin")
add_dependencies(${target} kvn_speaker_picture)
# The movie colour tests draw frames through the movies' conversion passes,
# which the renderer loads from the packs the build makes.
add_dependencies(${target} kvn_system_effect_packs)
target_compile_definitions(${target} PRIVATE KVN_TEST_EFFECTS_FOLDER="${CMAKE_BINARY_DIR}/bin/effects/")
# The ring texture tests make slice-stream uploads with the compression
# library.
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/libs/mt_utils)
target_link_libraries(${target} PRIVATE kvn_mt_utils_x64)
# The tests of the code that reads outside input, which the sanitized job
# runs.
string(CONCAT outside_input_tests
  "MediaBase*.*:MediaCache.*:MediaFactory.*:*FfmpegCodecFrames.*:"
  "FfmpegConvert.*:FfmpegCore.*:*MovieDecoder*.*:"
  "movie_media_test.*:movie_colours_test.*:*RingTexture.*:*RingTextureProducer.*:"
  "*StreamTexture.*:FrameStore.*:PooledMedia.*:ImageSequence.*:PictureFolder.*:"
  "cached_pic_test.PicturesShowWhatImageMagickDecodes:"
  "cached_pic_test.PicturesOfEverySampleKindShowWhatPillowDecodes:"
  "cached_pic_test.RefusedAndBrokenPicturesReportAndShowBlack:"
  "MediaClassPdf.*:CachedText.AFontDescriptionOfAnotherSystemGivesTheGuiFontLoggedOnce:AviFileWriter.*")
# The sequence question shown on the display and answered with keys needs
# the keyboard focus.
set(serial_tests "ImageSequence.QuestionBoxOnTheDisplayAnsweredByKeys")
