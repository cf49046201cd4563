# The libraries of src/ that the tests use.
set(test_libraries kvn_io kvn_net)
# The Art-Net node binds the fixed UDP port 6454.
set(locked_tests "ArtnetNode*.*:DmxOutputBlocks*.*")
set(test_lock "artnet_port_6454")
# The tests of the code that reads outside input (Art-Net datagrams), which
# the sanitized job runs.
string(CONCAT outside_input_tests "ArtnetPacket.*:ArtnetNode*.*:Iodmx*.*")
