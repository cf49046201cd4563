# The playlist's tests; the cell file readers, the playlist file and the SubRip reader read
# outside input.
set(test_libraries kvn_playlist kvn_dialogs kvn_imgui kvn_clips kvn_control)
set(outside_input_tests "PlaylistCellXml*:PlaylistFileTest.*:SrtParserTest.*:SrtImportTest.*")
