#The libraries of src / that the tests use : the file browser's folder.
set(test_libraries kvn_browser)
#The tests of the code that reads outside input(the record files), which
#the sanitized job runs.
    set(outside_input_tests "FileinfoRecordFile.*:VolumeList.*")
