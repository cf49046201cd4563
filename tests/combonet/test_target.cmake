# The libraries of src/ that the tests use.
set(test_libraries kvn_widgetkinds)

# The receiver and the replies read and build OSC packets with liblo; the
# messages come from our own oscsend program.
pkg_check_modules(KVN_COMBONET_TEST_LIBLO REQUIRED IMPORTED_TARGET liblo)
target_link_libraries(${target} PRIVATE PkgConfig::KVN_COMBONET_TEST_LIBLO)
add_dependencies(${target} oscsend)
target_compile_definitions(${target} PRIVATE KVN_OSCSEND_PATH="$<TARGET_FILE:oscsend>")
