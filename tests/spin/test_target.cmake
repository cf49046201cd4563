# The libraries of src/ that the tests use.
set(test_libraries kvn_widgetkinds)

# The program's folder (resources/CMakeLists.txt): the spin control draws its
# text with the UI font there.
target_compile_definitions(${target} PRIVATE KVN_TEST_PROGRAM_FOLDER="${CMAKE_BINARY_DIR}/bin")
