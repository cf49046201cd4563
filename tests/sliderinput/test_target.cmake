# The libraries of src/ that the tests use.
set(test_libraries kvn_app kvn_startup kvn_test_program_traces)

# The program folder holds the UI font that the main canvas's ImGui loads;
# the real input tests start the whole program.
target_compile_definitions(${target} PRIVATE KVN_TEST_PROGRAM_FOLDER="${CMAKE_BINARY_DIR}/bin")
add_dependencies(${target} KVN)
# They move the display's pointer and hold keys down: each runs alone.
set(serial_tests "SliderRealInput.*")
