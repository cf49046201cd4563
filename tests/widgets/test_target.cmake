# The libraries of src/ that the tests use.
set(test_libraries kvn_widgets kvn_startup)

# The OSC tests build and decode real OSC packets with liblo.
pkg_check_modules(KVN_WIDGETS_TEST_LIBLO REQUIRED IMPORTED_TARGET liblo)
target_link_libraries(${target} PRIVATE PkgConfig::KVN_WIDGETS_TEST_LIBLO)
# The program's folder (resources/CMakeLists.txt): button label tests draw
# with the UI font there.
target_compile_definitions(${target} PRIVATE KVN_TEST_PROGRAM_FOLDER="${CMAKE_BINARY_DIR}/bin")
