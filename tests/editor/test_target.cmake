# The libraries of src/ that the tests use.
set(test_libraries kvn_app kvn_dialogs kvn_startup kvn_test_program_traces)

# The program folder holds the UI font and the skin the running program
# and the ImGui fonts need.
target_compile_definitions(${target} PRIVATE KVN_TEST_PROGRAM_FOLDER="${CMAKE_BINARY_DIR}/bin")
add_dependencies(${target} KVN)
# The OSC messages of the address tests are built and decoded with liblo.
pkg_check_modules(KVN_EDITOR_TEST_LIBLO REQUIRED IMPORTED_TARGET liblo)
target_link_libraries(${target} PRIVATE PkgConfig::KVN_EDITOR_TEST_LIBLO)
# They read what the display shows or move its pointer: they run alone.
set(serial_tests "EditorKioskOverlay.*:EditorInTheRunningProgram.*")
# The tests of the code that reads outside input, which the sanitized job
# runs.
set(outside_input_tests "EditorAddress.*:EditorCommand.*:EditorOsc.*")
