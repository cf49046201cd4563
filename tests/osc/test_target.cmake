# The libraries of src/ that the tests use.
set(test_libraries kvn_app kvn_net)

# The outside peers are built with liblo (messages, bundles, a server that
# collects what the program sends); liblo's own oscsend and oscdump run as
# child programs.
pkg_check_modules(KVN_OSC_TEST_LIBLO REQUIRED IMPORTED_TARGET liblo)
target_link_libraries(${target} PRIVATE PkgConfig::KVN_OSC_TEST_LIBLO)
# The UNIVERSE ping answers on the fixed port 7051.
set(locked_tests "*Universe*")
set(test_lock "osc_port_7051")
