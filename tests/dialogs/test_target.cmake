# The libraries of src/ that the tests use.
set(test_libraries kvn_app kvn_dialogs kvn_startup kvn_test_program_traces)

# The program's folder (resources/CMakeLists.txt): the UI font the labels are
# drawn with and the loudspeaker picture.
target_compile_definitions(${target} PRIVATE KVN_TEST_PROGRAM_FOLDER="${CMAKE_BINARY_DIR}/bin")
add_dependencies(${target} kvn_speaker_picture)
# The number settings tests build real OSC packets with liblo.
pkg_check_modules(KVN_DIALOGS_TEST_LIBLO REQUIRED IMPORTED_TARGET liblo)
target_link_libraries(${target} PRIVATE PkgConfig::KVN_DIALOGS_TEST_LIBLO)
# The receiver pages open Art-Net on the fixed UDP port 6454 and sACN on
# 5568, as the DMX tests do: they take the same lock.
set(locked_tests "IoDialogDmx.*")
set(test_lock "dmx_ports")
# The audio page's tests start a JACK dummy server, and JACK holds only a
# few servers at a time (the audio tests take turns under a lock of their
# own): they run alone.
set(serial_tests "IoDialogAudio.*")
# The tests of the code that reads outside input, which the sanitized job
# runs.
set(outside_input_tests "FxpackList.*:FxpackStore.*:ShadersDownload.*:HttpsRequests.*:CacheFolder.*:WxSpinCtrlExpression.*:TimeWarpDialog.*:MovieCodecDialog.*:ConfigMismatchDialog.*:PasswordProtector.*:KioskDialog.*:DmxGrabberDialog.*:IoMapHtmlText.*:IoMapHtml.*:IoMapList.MappingFiles*:SacnSpinValues.*:TcpTextPacket.*")
