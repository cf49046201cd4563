# The libraries of src/ that the tests use.
set(test_libraries kvn_foundation kvn_imgui)

# The program's folder, where the build puts KVN and its resources
# (resources/CMakeLists.txt): overlay text tests read the UI font there.
target_compile_definitions(${target} PRIVATE KVN_TEST_PROGRAM_FOLDER="${CMAKE_BINARY_DIR}/bin")

# The screen-saver test reads a display-wide setting that the programs other
# tests start switch off while they run: it runs alone.
set(serial_tests "DesktopUtilities.PowerManagementSwitchesTheScreenSaver")
# The tests of the code that reads outside input, which the sanitized job
# runs.
string(CONCAT outside_input_tests
  "ShowConfiguration.*:Config*.*:Settings*.*:Xml*.*:GermanXmlTexts.*:"
  "KvnColorXml.*:KvnColorText.*:ShaderCacheFile.*:ColonFields.*:"
  "FirstLines.*:Timecode.*:FrameTimecode.*:kvn_serial_com*.*:"
  "PathBelowRoot.*:PasswordRecord.*:SharedHeapCache.*:VirtualSenderItem.*")
