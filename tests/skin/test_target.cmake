# The libraries of src/ that the tests use.
set(test_libraries kvn_widgets)

# The program folder holds the skin picture that the build draws.
target_compile_definitions(${target} PRIVATE KVN_TEST_PROGRAM_FOLDER="${CMAKE_BINARY_DIR}/bin")
add_dependencies(${target} kvn_skin_picture)
