# The libraries of src/ that the tests use.
set(test_libraries kvn_app kvn_net kvn_preload kvn_startup)

# The show loading tests build sets whose OSC replies are decoded with liblo.
pkg_check_modules(KVN_SHOWFILE_TEST_LIBLO REQUIRED IMPORTED_TARGET liblo)
target_link_libraries(${target} PRIVATE PkgConfig::KVN_SHOWFILE_TEST_LIBLO)
# The tests of the code that reads outside input, which the sanitized job
# runs.
set(outside_input_tests "ShowArchive.*:ProjectPaths.*:PrivateTempFolder.*:show_loading_test.*:ShowListLoading.*")
