# The libraries of src/ that the tests use.
set(test_libraries kvn_app kvn_net kvn_preload kvn_startup)

# The bank's movie test opens movies from the program folder (the skin's
# loudspeaker picture).
target_compile_definitions(${target} PRIVATE KVN_TEST_PROGRAM_FOLDER="${CMAKE_BINARY_DIR}/bin")
add_dependencies(${target} kvn_speaker_picture)

# The OSC test sends with liblo from a socket on 127.0.0.1 and decodes the
# program's reply with it.
pkg_check_modules(KVN_PRELOAD_TEST_LIBLO REQUIRED IMPORTED_TARGET liblo)
target_link_libraries(${target} PRIVATE PkgConfig::KVN_PRELOAD_TEST_LIBLO)
# The tests of the code that reads outside input, which the sanitized job
# runs.
set(outside_input_tests "set_file_test.*:set_osc_udp_test.*:set_trigger_test.*:preloadbank_file_test.*:preloadtabs_test.*:displayfilter_test.*")

# A preload of a show's bank played from outside over OSC on 127.0.0.1, the
# output window read from the display: it runs alone.
add_test(NAME KvnPreload.TriggeredFromOutsideShowsTheMovieReleasedBlacksOutInfoInsideTheBankOnly
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/preload/kvn_preload_outside_test.sh $<TARGET_FILE:KVN>
    ${PROJECT_SOURCE_DIR})
set_tests_properties(KvnPreload.TriggeredFromOutsideShowsTheMovieReleasedBlacksOutInfoInsideTheBankOnly
  PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)

# The Preload tab of a running KVN: a movie's tile past the bank's first
# places, read from the display, through show loads whose custom tabs come
# and go; "info" over OSC on 127.0.0.1 shows the bank never grows: it runs
# alone.
add_test(NAME KvnPreload.PanelShowsTheTileOfAPlacePastTheFirstOnesThroughShowLoadsAndTabsNeverGrowTheBank
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/preload/kvn_preload_panel_outside_test.sh $<TARGET_FILE:KVN>
    ${PROJECT_SOURCE_DIR})
set_tests_properties(KvnPreload.PanelShowsTheTileOfAPlacePastTheFirstOnesThroughShowLoadsAndTabsNeverGrowTheBank
  PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)

# The Preload tab's display filters of a running KVN, loaded with the bank's
# tabs, show and hide a movie's tile read from the display; broken tag
# patterns leave it running: it runs alone.
add_test(NAME KvnPreload.FiltersLoadedWithTheBanksTabsShowAndHideATileAndBrokenPatternsKeepKvnRunning
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/preload/kvn_preload_filters_outside_test.sh $<TARGET_FILE:KVN>
    ${PROJECT_SOURCE_DIR})
set_tests_properties(KvnPreload.FiltersLoadedWithTheBanksTabsShowAndHideATileAndBrokenPatternsKeepKvnRunning
  PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)
