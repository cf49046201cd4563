# The libraries of src/ that the tests use.
set(test_libraries kvn_io kvn_startup)
# The tests of the code that reads what MIDI devices and OSC peers send.
set(outside_input_tests "*")
