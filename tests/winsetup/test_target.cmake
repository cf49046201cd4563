# The libraries of src/ that the tests use.
set(test_libraries kvn_app kvn_keystone kvn_render kvn_startup)

# The output window fixture's display names use the UI font in the
# program's folder.
target_compile_definitions(${target} PRIVATE KVN_TEST_PROGRAM_FOLDER="${CMAKE_BINARY_DIR}/bin")
add_dependencies(${target} KVN)
