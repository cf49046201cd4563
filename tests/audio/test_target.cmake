# The mixer tests drive the start-up flag themselves.
set(test_libraries kvn_audio kvn_startup kvn_foundation)
# Each manager test starts a JACK dummy server of its own, and JACK holds
# only a few servers at a time: they take turns.
set(locked_tests "audiomanager_test.*")
set(test_lock kvn_jack_server)
