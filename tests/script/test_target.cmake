# The libraries of src/ that the tests use (the script cells' tests run a
# playlist of their own).
set(test_libraries kvn_script kvn_dialogs kvn_imgui kvn_clips kvn_control kvn_showfile kvn_startup)
# The preload proxy's movie test opens movies from the program folder (the
# skin's loudspeaker picture).
target_compile_definitions(${target} PRIVATE KVN_TEST_PROGRAM_FOLDER="${CMAKE_BINARY_DIR}/bin")
add_dependencies(${target} kvn_speaker_picture)
# The tests of code that reads outside input: the scripts of mapping lines
# (compiled from show and mapping files) and the script cell's element.
string(CONCAT outside_input_tests "ScriptLineCompile.*:ScriptCellXml.*")
# The projector link's tests use the fixed projector port (one answers as
# the projector emulator's server, one finds the port closed): they take
# the port's lock.
target_link_libraries(${target} PRIVATE lampcheck_core)
set(locked_tests "ScriptPjlink.*:ScriptKvn.ProjectorLink*")
set(test_lock tcp_port_4352)
