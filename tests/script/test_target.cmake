# The libraries of src/ that the tests use.
set(test_libraries kvn_script)
# The tests of code that reads outside input: the scripts of mapping lines
# (compiled from show and mapping files).
string(CONCAT outside_input_tests "ScriptLineCompile.*")
