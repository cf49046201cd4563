# The libraries of src/ that the tests use: the file browser's folder, and
# the media folder whose texture pool the panel's entries take their
# thumbnails' textures from.
set(test_libraries kvn_browser kvn_media)
# The tests of the code that reads outside input (the record files and the
# mount table), which the sanitized job runs.
set(outside_input_tests "FileinfoRecordFile.*:VolumeList.*")
