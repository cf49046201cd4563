# The libraries of src/ that the tests use.
set(test_libraries kvn_net)
# The tests of the code that reads what peers send.
set(outside_input_tests "*")
