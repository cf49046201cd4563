# The libraries of src/ that the tests use.
set(test_libraries kvn_app kvn_keystone kvn_render kvn_startup kvn_test_program_traces)

# The program folder holds the UI font the display names are drawn with.
target_compile_definitions(${target} PRIVATE KVN_TEST_PROGRAM_FOLDER="${CMAKE_BINARY_DIR}/bin")
add_dependencies(${target} KVN)
# Reads what the display server shows of a window, which another test's
# window may cover: it runs alone.
set(serial_tests "OutputWindowPicture.TheSwapShowsWhatEachWindowRenderedInItsFrontBuffer")
# The tests of the code that reads outside input, which the sanitized job
# runs.
set(outside_input_tests "WindowSetupFile.*:WindowSetupCommands.*:WindowSetup.*:AdlAccess.*")
