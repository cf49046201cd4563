// Process-wide state of the library: the worker thread count, the worker
// threads and the lock that serialises decompression.
// Created when the library is loaded, released (the workers joined) when it
// is unloaded.
#pragma once

#include <omp.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "kvn_mt_work_pool.h"

namespace kvn_mt {

// Worker threads of a parallel call (processor count at load). Any thread
// may set it (mt_set_threadpool_size) while others read it.
extern std::atomic<int> threadpool_size;

// The threads that help every parallel call.
extern work_pool workers;

// Serialises mt_decompress.
extern omp_lock_t buffer_lock;

// threadpool_size, at least 1: the team of every parallel call that is not
// documented to run with the caller's OpenMP team size. The caller's own
// OpenMP thread count is never changed.
int team_size();

// Holds buffer_lock for its lifetime.
class buffer_locker {
public:
    buffer_locker() { omp_set_lock(&buffer_lock); }
    ~buffer_locker() { omp_unset_lock(&buffer_lock); }
    buffer_locker(const buffer_locker&) = delete;
    buffer_locker& operator=(const buffer_locker&) = delete;
};

}  // namespace kvn_mt
