# The libraries of src/ that the tests use (the script cells' tests run a
# playlist of their own).
set(test_libraries kvn_script kvn_dialogs kvn_imgui kvn_clips kvn_control kvn_showfile kvn_startup)
# The tests of code that reads outside input: the scripts of mapping lines
# (compiled from show and mapping files) and the script cell's element.
string(CONCAT outside_input_tests "ScriptLineCompile.*:ScriptCellXml.*")
