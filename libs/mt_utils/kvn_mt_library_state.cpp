#include "kvn_mt_library_state.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace kvn_mt {

std::atomic<int> threadpool_size{1};
work_pool workers;
omp_lock_t buffer_lock;
char* static_decompression_buffer_ptr = nullptr;
std::int32_t static_decompression_buffer_size = 0;

int team_size() { return std::max(threadpool_size.load(std::memory_order_relaxed), 1); }

char* decompression_scratch(std::size_t bytes) {
    if (bytes <= static_cast<std::size_t>(static_decompression_buffer_size)) {
        return static_decompression_buffer_ptr;
    }
    std::free(static_decompression_buffer_ptr);
    static_decompression_buffer_ptr = nullptr;
    static_decompression_buffer_size = 0;
    if (bytes > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        return nullptr;
    }
    static_decompression_buffer_ptr = static_cast<char*>(std::malloc(bytes));
    if (static_decompression_buffer_ptr != nullptr) {
        static_decompression_buffer_size = static_cast<std::int32_t>(bytes);
    }
    return static_decompression_buffer_ptr;
}

namespace {

// Load hook: the work of process attach.
__attribute__((constructor)) void on_library_load() {
    threadpool_size.store(omp_get_num_procs(), std::memory_order_relaxed);
    omp_init_lock(&buffer_lock);
}

// Unload hook: the work of process detach.
__attribute__((destructor)) void on_library_unload() {
    std::free(static_decompression_buffer_ptr);
    static_decompression_buffer_ptr = nullptr;
    static_decompression_buffer_size = 0;
    omp_destroy_lock(&buffer_lock);
}

}  // namespace
}  // namespace kvn_mt
