# The tests use no library of src/.
set(test_libraries "")

target_link_libraries(${target} PRIVATE lampcheck_core)
add_dependencies(${target} lampcheck)
target_compile_definitions(${target} PRIVATE KVN_LAMPCHECK_PATH="$<TARGET_FILE:lampcheck>")
# The emulator listens on the fixed PJLink port 4352 as it starts: the tests
# that start it take a resource lock, so a parallel CTest run never starts two
# of them at once.
set(locked_tests "emulator_console.*:emulator_hidden.*:emulator_without_terminal.*:emulator_console_hangup.*")
set(test_lock tcp_port_4352)
# Every test here reads outside input: the sanitized job runs them all.
set(outside_input_tests "*")
