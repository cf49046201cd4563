# The program's folder (resources/CMakeLists.txt): the ImGui tests load the
# UI font and the icon font from there.
target_compile_definitions(${target} PRIVATE KVN_TEST_PROGRAM_FOLDER="${CMAKE_BINARY_DIR}/bin")
