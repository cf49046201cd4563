# The camera filter's library and program; no library of src/ beyond the
# platform sources camfeed_core links.
set(test_libraries "")

target_link_libraries(${target} PRIVATE camfeed_core)
add_dependencies(${target} camfeed)
target_compile_definitions(${target} PRIVATE KVN_CAMFEED_PATH="$<TARGET_FILE:camfeed>")
# The frame block is read from other processes: the sanitized job runs its
# tests and the stream's.
set(outside_input_tests "SharedFrameBlock*:Table/SharedFrameBlock*:CamfeedStream*")
