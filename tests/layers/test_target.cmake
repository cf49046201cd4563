# The libraries of src/ that the tests use.
set(test_libraries kvn_clips)

# The preview tests load the layer preview program from the program folder.
target_compile_definitions(${target} PRIVATE KVN_TEST_PROGRAM_FOLDER="${CMAKE_BINARY_DIR}/bin/")
# The preview request is built with liblo.
pkg_check_modules(KVN_LAYERS_TEST_LIBLO REQUIRED IMPORTED_TARGET liblo)
target_link_libraries(${target} PRIVATE PkgConfig::KVN_LAYERS_TEST_LIBLO)
