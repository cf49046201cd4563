# The tests use no library of src/.
set(test_libraries "")

target_link_libraries(${target} PRIVATE oscsend_core)
add_dependencies(${target} oscsend)
target_compile_definitions(${target} PRIVATE KVN_OSCSEND_PATH="$<TARGET_FILE:oscsend>")
# Every test here reads outside input: the sanitized job runs them all.
set(outside_input_tests "*")
