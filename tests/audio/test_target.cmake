# The mixer tests drive the start-up flag themselves.
set(test_libraries kvn_audio kvn_startup kvn_foundation)
# Each manager test starts a JACK dummy server of its own, and JACK holds
# only a few servers at a time: they take turns.
set(locked_tests "audiomanager_test.*")
set(test_lock kvn_jack_server)
# The tests capture the stream's output through a JACK client of their own.
pkg_check_modules(KVN_AUDIO_TEST_JACK REQUIRED IMPORTED_TARGET jack)
target_link_libraries(${target} PRIVATE PkgConfig::KVN_AUDIO_TEST_JACK)
# The analyzer's file and preset readers read outside input.
set(outside_input_tests "AudioAnalyzerFile.*:AudioAnalyzerPresets.*")
