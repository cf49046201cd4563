# The libraries of src/ that the tests use.
set(test_libraries kvn_control kvn_render)

# The renderer loads the system effects from the packs the build makes.
add_dependencies(${target} kvn_system_effect_packs)
target_compile_definitions(${target} PRIVATE KVN_TEST_EFFECTS_FOLDER="${CMAKE_BINARY_DIR}/bin/effects/")
# The tests of the code that reads outside input, which the sanitized job
# runs.
set(outside_input_tests "MasterOutputForm.*:MasterOutputFinalEffect.*:VirtualSenderEntries.*:AviRecorder.*:MasterOutputRecording.*")
