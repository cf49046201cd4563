# The libraries of src/ that the tests use. The address tests resolve over a
# show that brings the grammar of the tracks, layers and fixtures
# (src/clips/addresses) and of the set (src/preload).
set(test_libraries kvn_app kvn_clips kvn_preload kvn_startup kvn_test_program_traces kvn_widgets)

# The OSC tests build and decode real OSC packets with liblo.
pkg_check_modules(KVN_WIDGETS_TEST_LIBLO REQUIRED IMPORTED_TARGET liblo)
target_link_libraries(${target} PRIVATE PkgConfig::KVN_WIDGETS_TEST_LIBLO)
# The program's folder (resources/CMakeLists.txt): button label and pivot
# drawing tests draw with the UI font there, the skin tests load the skin
# picture the build draws; the real input tests start the whole program.
target_compile_definitions(${target} PRIVATE KVN_TEST_PROGRAM_FOLDER="${CMAKE_BINARY_DIR}/bin")
add_dependencies(${target} KVN kvn_skin_picture)
# The real input tests move the display's pointer and take the keyboard
# focus, as does a pop-up menu: each runs alone.
set(serial_tests "PivotRealInput.*:WidgetPopupMenu.*")
# The tests of the code that reads outside input, which the sanitized job
# runs.
string(CONCAT outside_input_tests
  "WidgetXml.*:*WidgetRouteXml.*:OscArguments.*:WidgetOsc.*:PivotXml.*:"
  "PivotRemote.*:ExpressionRoute.RouteElement*:ExpressionRoute.BadFunction*:"
  "ExpressionRoute.TargetId*")
