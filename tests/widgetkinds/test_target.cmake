# The libraries of src/ that the tests use.
set(test_libraries kvn_app kvn_dialogs kvn_test_program_traces kvn_widgetkinds kvn_startup)

# The OSC and reply tests build and decode real OSC packets with liblo; the
# remote combo's messages come from our own oscsend program.
pkg_check_modules(KVN_WIDGETKINDS_TEST_LIBLO REQUIRED IMPORTED_TARGET liblo)
target_link_libraries(${target} PRIVATE PkgConfig::KVN_WIDGETKINDS_TEST_LIBLO)
add_dependencies(${target} oscsend)
target_compile_definitions(${target} PRIVATE KVN_OSCSEND_PATH="$<TARGET_FILE:oscsend>")
# The program's folder (resources/CMakeLists.txt): the skin picture, the UI
# font and the icon font the controls draw with; the real input tests start
# the whole program.
target_compile_definitions(${target} PRIVATE KVN_TEST_PROGRAM_FOLDER="${CMAKE_BINARY_DIR}/bin")
add_dependencies(${target} KVN kvn_skin_picture)
# They move the display's pointer and hold keys down: each runs alone.
set(serial_tests "IntControlRealInput.*:SliderRealInput.*:SplineRealInput.*")
# The tests of the code that reads outside input, which the sanitized job
# runs.
set(outside_input_tests "NumberPool.*:ComboRemote.*:spline_xml_test.*")
