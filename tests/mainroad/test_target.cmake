# The libraries of src/ that the tests use.
set(test_libraries kvn_app kvn_net kvn_render kvn_startup kvn_test_program_traces)

# The whole program with its fonts, skin, shaders and track resources.
target_compile_definitions(${target} PRIVATE KVN_TEST_PROGRAM_FOLDER="${CMAKE_BINARY_DIR}/bin"
  KVN_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(${target} KVN)
# It starts the program with its windows on the display: it runs alone.
set(serial_tests "MainRoad.*")
