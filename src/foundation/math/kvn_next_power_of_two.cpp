/*
 * Copies the top bit of v - 1 downwards, then adds 1: 5 goes 4, 7, 8.
 */
#include "foundation/math/kvn_next_power_of_two.h"

std::uint32_t next_power_of_two(std::uint32_t v) {
    v -= 1;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return v + 1;
}
