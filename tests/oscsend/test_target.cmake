# The tests use no library of src/.
set(test_libraries "")

target_link_libraries(${target} PRIVATE oscsend_core)
add_dependencies(${target} oscsend)
target_compile_definitions(${target} PRIVATE KVN_OSCSEND_PATH="$<TARGET_FILE:oscsend>")
