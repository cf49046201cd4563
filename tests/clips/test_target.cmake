# The libraries of src/ that the tests use.
set(test_libraries kvn_app kvn_clips kvn_render kvn_startup)

# The renderer loads the system effects from the packs the build makes.
add_dependencies(${target} kvn_system_effect_packs)
target_compile_definitions(${target} PRIVATE KVN_TEST_EFFECTS_FOLDER="${CMAKE_BINARY_DIR}/bin/effects/")
# The program's folder (resources/CMakeLists.txt): the loudspeaker picture,
# the layer preview program and the track snippet files.
target_compile_definitions(${target} PRIVATE KVN_TEST_PROGRAM_FOLDER="${CMAKE_BINARY_DIR}/bin")
add_dependencies(${target} kvn_speaker_picture)
# The preview requests and replies are built and read with liblo.
pkg_check_modules(KVN_CLIPS_TEST_LIBLO REQUIRED IMPORTED_TARGET liblo)
target_link_libraries(${target} PRIVATE PkgConfig::KVN_CLIPS_TEST_LIBLO kvn::freeimage)
# The tests of the code that reads outside input, which the sanitized job
# runs.
string(CONCAT outside_input_tests
  "TrackSnippetLines.*:TrackSnippetShippedFiles.*:TrackSnippetFiles.*:"
  "clipxml_bad_input_test.*:clipxml_fixture_file_test.*:"
  "clipxml_round_trip_test.*:trackxml_round_trip_test.*:"
  "trackxml_patch_load_test.*:ClipRemoteCommands.RemoteMediaNames*:"
  "LayerRemote.*:TrackRemote.*:ManagersRemote.*")
