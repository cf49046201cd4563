/*
 * Blocks the calling thread through the standard library, after turning away durations that are
 * not positive.
 */
#include "foundation/system/kvn_sleep.h"

#include <chrono>
#include <thread>

void kvn_sleep_us(std::int64_t microseconds) {
    if (microseconds <= 0) return;
    std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
}
