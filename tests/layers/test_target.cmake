# The preview tests load the layer preview program from the program folder.
target_compile_definitions(${target} PRIVATE KVN_TEST_PROGRAM_FOLDER="${CMAKE_BINARY_DIR}/bin/")
