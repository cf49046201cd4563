# The EDID manager's library and program; no library of src/ beyond the
# platform sources edid_manager_core links.
set(test_libraries "")

target_link_libraries(${target} PRIVATE edid_manager_core)
add_dependencies(${target} KVN_EDID_MGR)
# The .edid and .display readers take files from outside.
set(outside_input_tests "EdidFile*:Sizes/EdidFile*:DisplayConfigFile*:Files/DisplayConfigFileShort*")

# The program itself on this system, without a display library: it says so
# and ends after OK. It types into the display's windows: it runs alone.
add_test(NAME KvnEdidMgrOutside.WithoutADisplayLibraryItSaysSoAndEndsAfterOk
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/edid_manager/kvn_edid_mgr_outside_test.sh $<TARGET_FILE:KVN_EDID_MGR>)
set_tests_properties(KvnEdidMgrOutside.WithoutADisplayLibraryItSaysSoAndEndsAfterOk PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)
