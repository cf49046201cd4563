# The libraries of src/ that the tests use.
set(test_libraries kvn_clips)

# The reply test reads the preview bundle back with liblo.
pkg_check_modules(KVN_PREVIEW_TEST_LIBLO REQUIRED IMPORTED_TARGET liblo)
target_link_libraries(${target} PRIVATE PkgConfig::KVN_PREVIEW_TEST_LIBLO kvn::freeimage)
