# The mixer tests drive the start-up flag themselves.
set(test_libraries kvn_audio kvn_startup kvn_foundation)
