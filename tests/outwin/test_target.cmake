# The libraries of src/ that the tests use.
set(test_libraries kvn_app kvn_keystone kvn_render kvn_startup)

# The program folder holds the UI font the display name is drawn with.
target_compile_definitions(${target} PRIVATE KVN_TEST_PROGRAM_FOLDER="${CMAKE_BINARY_DIR}/bin")
add_dependencies(${target} KVN)
# Reads what the display server shows of a window, which another test's
# window may cover: it runs alone.
set(serial_tests "OutputWindowPicture.TheSwapShowsWhatEachWindowRenderedInItsFrontBuffer")
