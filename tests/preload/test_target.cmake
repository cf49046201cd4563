# The libraries of src/ that the tests use.
set(test_libraries kvn_app kvn_net kvn_preload kvn_startup)

# The OSC test sends with liblo from a socket on 127.0.0.1 and decodes the
# program's reply with it.
pkg_check_modules(KVN_PRELOAD_TEST_LIBLO REQUIRED IMPORTED_TARGET liblo)
target_link_libraries(${target} PRIVATE PkgConfig::KVN_PRELOAD_TEST_LIBLO)
# The tests of the code that reads outside input, which the sanitized job
# runs.
set(outside_input_tests "set_file_test.*:set_osc_udp_test.*:set_trigger_test.*:preloadbank_file_test.*")
