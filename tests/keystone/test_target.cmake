# The libraries of src/ that the tests use: the keystone elements, and the
# OSC replies whose packets the pivot tests decode with liblo.
set(test_libraries kvn_keystone kvn_control kvn_net kvn_startup)

# The OSC replies are decoded with liblo.
pkg_check_modules(KVN_KEYSTONE_TEST_LIBLO REQUIRED IMPORTED_TARGET liblo)
target_link_libraries(${target} PRIVATE PkgConfig::KVN_KEYSTONE_TEST_LIBLO)
# The program's folder (resources/CMakeLists.txt): the UI font and the
# element fade program.
target_compile_definitions(${target} PRIVATE KVN_TEST_PROGRAM_FOLDER="${CMAKE_BINARY_DIR}/bin")
# The translation handle's parts and the texture projector's plane.
add_dependencies(${target} kvn_skin_objects kvn_keystone_rasters)
# The tests of the code that reads outside input, which the sanitized job
# runs: one pattern per line, each ending in ":".
string(CONCAT outside_input_tests
  "KeystoneElementXml*:"
  "KeystoneElementFixture*:"
  "KeystonePivotXml*:"
  "keystone_file_test*:"
  "KeystoneBitmask.*:"
  "KeystoneBitmaskImage.*:"
  "KeystoneElementKinds.*:"
  "keystone_draw_test.helper_image*:"
  "DomeprojectionMaps.*:"
  "DomeprojectionWizard.TheFolderPage*:"
  "DomeprojectionWizard.Finish*:"
  "ObjFileReader.*:"
  "SvgFileReader.*:"
  "FilebasedModelGl.*:"
  "Element3DGl.*:")
