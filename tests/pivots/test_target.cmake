# The libraries of src/ that the tests use.
set(test_libraries kvn_app kvn_startup kvn_test_program_traces)

# The drawing tests load the UI font from the program folder.
target_compile_definitions(${target} PRIVATE KVN_TEST_PROGRAM_FOLDER="${CMAKE_BINARY_DIR}/bin")
add_dependencies(${target} KVN)
# The real input tests move the display's pointer and take the keyboard
# focus: each runs alone.
set(serial_tests "PivotRealInput.*")
