# The libraries of src/ that the tests use.
set(test_libraries kvn_app)

# The OSC messages of the tests are built and decoded with liblo.
pkg_check_modules(KVN_EDITORADDR_TEST_LIBLO REQUIRED IMPORTED_TARGET liblo)
target_link_libraries(${target} PRIVATE PkgConfig::KVN_EDITORADDR_TEST_LIBLO)
