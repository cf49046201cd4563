#The live camera inputs : the capture graph over the fake devices, the live
#capture media and the media cache's live devices.
set(test_libraries kvn_media kvn_dialogs)
#The readers of the fake device list and of device names, which take text
#from outside the program.
    set(outside_input_tests "FakeCaptureList.*:CaptureCardName.*:FakeCaptureDevice.*:live_cache_test.StatesAndKeysUseTheSanitisedName")
