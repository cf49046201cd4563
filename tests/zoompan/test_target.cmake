# The libraries of src/ that the tests use.
set(test_libraries kvn_widgetkinds)

# The program's folder (resources/CMakeLists.txt): the skin picture the face
# is drawn from and the UI font of the number field.
target_compile_definitions(${target} PRIVATE KVN_TEST_PROGRAM_FOLDER="${CMAKE_BINARY_DIR}/bin")
add_dependencies(${target} kvn_skin_picture)
