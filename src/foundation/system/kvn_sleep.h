// Sleeping the calling thread for a number of microseconds.
#pragma once
#include <cstdint>

// Sleeps at least that long; 0 or less returns at once.
void kvn_sleep_us(std::int64_t microseconds);
