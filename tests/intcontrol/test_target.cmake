# The libraries of src/ that the tests use.
set(test_libraries kvn_app kvn_startup kvn_dialogs kvn_test_program_traces)

# The OSC test builds a real OSC packet with liblo.
pkg_check_modules(KVN_INTCONTROL_TEST_LIBLO REQUIRED IMPORTED_TARGET liblo)
target_link_libraries(${target} PRIVATE PkgConfig::KVN_INTCONTROL_TEST_LIBLO)
# The program folder holds the UI font the labels are drawn with; the real
# input test starts the whole program.
target_compile_definitions(${target} PRIVATE KVN_TEST_PROGRAM_FOLDER="${CMAKE_BINARY_DIR}/bin")
add_dependencies(${target} KVN)
# They move the display's pointer: each runs alone.
set(serial_tests "IntControlRealInput.*")
