// Process-wide state of the library: the worker thread count, the worker
// threads, the lock that serialises decompression and its scratch buffer.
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

// Serialises mt_decompress; guards the scratch buffer below.
extern omp_lock_t buffer_lock;

// Decompression scratch buffer: kept between calls, only ever grown.
extern char* static_decompression_buffer_ptr;
extern std::int32_t static_decompression_buffer_size;

// threadpool_size, at least 1: the team of every parallel call that is not
// documented to run with the caller's OpenMP team size. The caller's own
// OpenMP thread count is never changed.
int team_size();

// Scratch buffer of at least `bytes` bytes (grown when smaller); null when
// it cannot be allocated, the recorded size then being 0. Call with
// buffer_lock held.
char* decompression_scratch(std::size_t bytes);

// Holds buffer_lock for its lifetime.
class buffer_locker {
public:
    buffer_locker() { omp_set_lock(&buffer_lock); }
    ~buffer_locker() { omp_unset_lock(&buffer_lock); }
    buffer_locker(const buffer_locker&) = delete;
    buffer_locker& operator=(const buffer_locker&) = delete;
};

}  // namespace kvn_mt
