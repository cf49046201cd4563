target_link_libraries(${target} PRIVATE lampcheck_core)
add_dependencies(${target} lampcheck)
target_compile_definitions(${target} PRIVATE KVN_LAMPCHECK_PATH="$<TARGET_FILE:lampcheck>")
