// cache_memory_total: the bytes of every frame held in memory and of every
// loaded frame cache file, process-wide. The frame store and the loaded
// cache files add and subtract; the memory budget reads it.
//
// Threads: any thread.
#pragma once
#include <atomic>
#include <cstdint>

std::atomic<std::int64_t>& cache_memory_total();
