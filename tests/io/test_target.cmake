# The libraries of src/ that the tests use.
set(test_libraries kvn_io kvn_startup)
# The tests of the code that reads outside input (mapping files, packed
# scripts, simulate texts, the time-warp and place settings), which the
# sanitized job runs.
string(CONCAT outside_input_tests "IoMappingFile.*:IoScriptPacking.*:IoSimulate.*:IoLines.*:IoTimer.*:IoSkinXml.*:IoTuio.*:IoTcp.*:IoTcpText.*")
