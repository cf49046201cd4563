/*
 * Hands out one function-local static counter, initialised even for calls during static start-up.
 */
#include "media/kvn_cache_memory_total.h"

std::atomic<std::int64_t>& cache_memory_total() {
    static std::atomic<std::int64_t> total{0};
    return total;
}
