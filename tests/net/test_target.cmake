# The libraries of src/ that the tests use.
set(test_libraries kvn_net kvn_widgetkinds)

# The outside peers are built with liblo (messages, bundles, a server that
# collects what the program sends); liblo's own oscsend and oscdump run as
# child programs.
pkg_check_modules(KVN_NET_TEST_LIBLO REQUIRED IMPORTED_TARGET liblo)
target_link_libraries(${target} PRIVATE PkgConfig::KVN_NET_TEST_LIBLO)
# The UNIVERSE ping answers on the fixed port 7051.
set(locked_tests "*Universe*")
set(test_lock "osc_port_7051")
# The tests of the code that reads outside input, which the sanitized job
# runs.
string(CONCAT outside_input_tests
  "OscMalformedLog.*:OscSendFilter.*:OscTextCommand.*:OscDispatch.*:"
  "OscReceive.*:OscSending.*:OscSerial.*:OscSerialLines.*:kvn_pjlink.*:HttpsFetch.*:HttpsOrigin.*")
