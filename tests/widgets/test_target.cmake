# The OSC tests build and decode real OSC packets with liblo.
pkg_check_modules(KVN_WIDGETS_TEST_LIBLO REQUIRED IMPORTED_TARGET liblo)
target_link_libraries(${target} PRIVATE PkgConfig::KVN_WIDGETS_TEST_LIBLO)
