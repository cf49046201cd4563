# The libraries of src/ that the tests use.
set(test_libraries kvn_app kvn_imgui kvn_startup kvn_test_program_traces)

# The program's folder (resources/CMakeLists.txt): the ImGui tests load the
# UI font and the icon font from there; the panel group screen tests start
# the program.
target_compile_definitions(${target} PRIVATE KVN_TEST_PROGRAM_FOLDER="${CMAKE_BINARY_DIR}/bin")
add_dependencies(${target} KVN)
# The split is dragged with the display's pointer: those tests run alone.
set(serial_tests "DockScreen.*")
# The tests of the code that reads outside input, which the sanitized job
# runs.
set(outside_input_tests "DockRestart.*:DockLayout.*")
