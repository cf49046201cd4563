# The libraries of src/ that the tests use.
set(test_libraries kvn_app kvn_net kvn_preload kvn_startup)

# The OSC test sends with liblo from a socket on 127.0.0.1 and decodes the
# program's reply with it.
pkg_check_modules(KVN_PATCHSET_TEST_LIBLO REQUIRED IMPORTED_TARGET liblo)
target_link_libraries(${target} PRIVATE PkgConfig::KVN_PATCHSET_TEST_LIBLO)
