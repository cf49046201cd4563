# The libraries of src/ that the tests use.
set(test_libraries kvn_app kvn_dialogs kvn_startup kvn_test_program_traces)

# The program folder holds the UI font and the skin the running program
# and the ImGui fonts need.
target_compile_definitions(${target} PRIVATE KVN_TEST_PROGRAM_FOLDER="${CMAKE_BINARY_DIR}/bin")
add_dependencies(${target} KVN)
# They read what the display shows or move its pointer: they run alone.
set(serial_tests "EditorKioskOverlay.*:EditorInTheRunningProgram.*")
