# The tests use no library of src/.
set(test_libraries "")

# The tests link the compression library the way the main program does, and
# libsquish to decode the DXT5 blocks they check.
find_path(KVN_TEST_SQUISH_INCLUDE squish.h REQUIRED)
find_library(KVN_TEST_SQUISH_LIBRARY NAMES libsquish.so squish REQUIRED)
target_include_directories(${target} SYSTEM PRIVATE ${KVN_TEST_SQUISH_INCLUDE})
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/libs/mt_utils)
target_link_libraries(${target} PRIVATE kvn_mt_utils_x64 ${KVN_TEST_SQUISH_LIBRARY})
# The thread tests ask the caller's OpenMP thread count: libgomp itself, with
# no OpenMP compile options (the precompiled header stays shared).
find_package(OpenMP REQUIRED COMPONENTS CXX)
target_link_libraries(${target} PRIVATE ${OpenMP_CXX_LIBRARIES})
# Every test here reads outside input: the sanitized job runs them all.
set(outside_input_tests "*")
