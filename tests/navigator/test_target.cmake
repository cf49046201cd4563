# The libraries of src/ that the tests use.
set(test_libraries kvn_widgetkinds)

# The program's folder (resources/CMakeLists.txt): the drawing tests draw
# button glyphs and the navigator's name with the UI font there.
target_compile_definitions(${target} PRIVATE KVN_TEST_PROGRAM_FOLDER="${CMAKE_BINARY_DIR}/bin")
