# The program folder holds the UI font the display name is drawn with.
target_compile_definitions(${target} PRIVATE KVN_TEST_PROGRAM_FOLDER="${CMAKE_BINARY_DIR}/bin")
add_dependencies(${target} KVN)
