# The libraries of src/ that the tests use.
set(test_libraries kvn_clips)

# The tests read the snippet files where the build puts them for the
# program (resources/CMakeLists.txt).
target_compile_definitions(${target} PRIVATE KVN_TEST_PROGRAM_FOLDER="${CMAKE_BINARY_DIR}/bin")
