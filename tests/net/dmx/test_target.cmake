# The libraries of src/ that the tests use.
set(test_libraries kvn_io kvn_net)
# The Art-Net node binds the fixed UDP port 6454 and the sACN input the fixed
# port 5568; one lock serves both.
set(locked_tests "ArtnetNode*.*:DmxOutputBlocks*.*:SacnInput.*")
set(test_lock "dmx_ports")
# The tests of the code that reads outside input (Art-Net and sACN
# datagrams), which the sanitized job runs.
string(CONCAT outside_input_tests "ArtnetPacket.*:ArtnetNode*.*:Iodmx*.*:SacnPacket.*:SacnReceiver.*:DmxFixtureXml.*:DmxFixtureFile.*:IoEnttec.*:IoDmxEnttec.*")
# The DMX receiver's side of the OLA outside test (tests/app): a test
# program of its own, run only by that test inside its network namespace.
add_executable(kvn_dmx_artnet_peer_output ${CMAKE_CURRENT_SOURCE_DIR}/net/dmx/kvn_dmx_artnet_peer_output.cpp)
target_link_libraries(kvn_dmx_artnet_peer_output PRIVATE kvn_test_support ${test_libraries})
target_precompile_headers(kvn_dmx_artnet_peer_output REUSE_FROM kvn_platform)
target_compile_options(kvn_dmx_artnet_peer_output PRIVATE $<$<CONFIG:RelWithDebInfo>:-O1>)
