# The libraries of src/ that the tests use.
set(test_libraries kvn_media)

# The tests make slice-stream uploads with the compression library.
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/libs/mt_utils)
target_link_libraries(${target} PRIVATE kvn_mt_utils_x64)
