// The smallest power of two that is not below v; 0 gives 0, and values
// above 2^31 wrap to 0. Used for ring buffer and texture sizes.
#pragma once
#include <cstdint>

std::uint32_t next_power_of_two(std::uint32_t v);
