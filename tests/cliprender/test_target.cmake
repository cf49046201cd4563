# The libraries of src/ that the tests use.
set(test_libraries kvn_render)

# The renderer loads the system effects from the packs the build makes.
add_dependencies(${target} kvn_system_effect_packs)
target_compile_definitions(${target} PRIVATE KVN_TEST_EFFECTS_FOLDER="${CMAKE_BINARY_DIR}/bin/effects/")
# The program's folder (resources/CMakeLists.txt): the loudspeaker picture.
target_compile_definitions(${target} PRIVATE KVN_TEST_PROGRAM_FOLDER="${CMAKE_BINARY_DIR}/bin")
add_dependencies(${target} kvn_speaker_picture)
