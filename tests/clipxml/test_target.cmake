# The libraries of src/ that the tests use.
set(test_libraries kvn_app)

# The movie tests run from the program's folder (resources/CMakeLists.txt):
# the loudspeaker picture.
target_compile_definitions(${target} PRIVATE KVN_TEST_PROGRAM_FOLDER="${CMAKE_BINARY_DIR}/bin")
add_dependencies(${target} kvn_speaker_picture)
