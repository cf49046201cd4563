# The libraries of src/ that the tests use.
set(test_libraries kvn_net)
# The sACN input binds the fixed port 5568.
set(locked_tests "SacnInput.*")
set(test_lock "sacn_port_5568")
# The tests of the code that reads outside input, which the sanitized job
# runs.
set(outside_input_tests "SacnPacket.*:SacnReceiver.*")
