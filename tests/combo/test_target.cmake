# The libraries of src/ that the tests use.
set(test_libraries kvn_widgetkinds)

# The reply test builds and decodes real OSC packets with liblo.
pkg_check_modules(KVN_COMBO_TEST_LIBLO REQUIRED IMPORTED_TARGET liblo)
target_link_libraries(${target} PRIVATE PkgConfig::KVN_COMBO_TEST_LIBLO)
