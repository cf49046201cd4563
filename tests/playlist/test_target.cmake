# The playlist's tests; the cell file readers, the OSC cells' value strings, the playlist file, the SubRip reader and the patch
# element reader of a drop on a cell read
# outside input.
set(test_libraries kvn_playlist kvn_dialogs kvn_imgui kvn_clips kvn_control kvn_showfile kvn_startup)
set(outside_input_tests
    "PlaylistCellXml*:PlaylistOscValuesTest.*:PlaylistFileTest.*:SrtParserTest.*:SrtImportTest.*:CueGridEditTest.APatchDrop*:CueGridEditTest.AnElementThatIsNoPatch*")
