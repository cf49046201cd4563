# The libraries of src/ that the tests use.
set(test_libraries kvn_io kvn_net)
# The Art-Net node binds the fixed UDP port 6454 and the sACN input the fixed
# port 5568; one lock serves both.
set(locked_tests "ArtnetNode*.*:DmxOutputBlocks*.*:SacnInput.*")
set(test_lock "dmx_ports")
# The tests of the code that reads outside input (Art-Net and sACN
# datagrams), which the sanitized job runs.
string(CONCAT outside_input_tests "ArtnetPacket.*:ArtnetNode*.*:Iodmx*.*:SacnPacket.*:SacnReceiver.*")
