# The libraries of src/ that the tests use: the keystone elements, and the
# OSC replies whose packets the pivot tests decode with liblo.
set(test_libraries kvn_keystone kvn_net)
pkg_check_modules(KVN_KEYSTONE_TEST_LIBLO REQUIRED IMPORTED_TARGET liblo)
target_link_libraries(${target} PRIVATE PkgConfig::KVN_KEYSTONE_TEST_LIBLO)
# The tests of the code that reads outside input, which the sanitized job
# runs.
set(outside_input_tests "KeystonePivotXml.*")
