#include "kvn_mt_library_state.h"

#include <algorithm>

namespace kvn_mt {

std::atomic<int> threadpool_size{1};
work_pool workers;
omp_lock_t buffer_lock;

int team_size() { return std::max(threadpool_size.load(std::memory_order_relaxed), 1); }

namespace {

// Load hook: the work of process attach.
__attribute__((constructor)) void on_library_load() {
    threadpool_size.store(omp_get_num_procs(), std::memory_order_relaxed);
    omp_init_lock(&buffer_lock);
}

// Unload hook: the work of process detach.
__attribute__((destructor)) void on_library_unload() { omp_destroy_lock(&buffer_lock); }

}  // namespace
}  // namespace kvn_mt
