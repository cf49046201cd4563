/*
 * Takes the system's MemTotal figure and caps it at INT_MAX, so a negative result can only mean
 * failure.
 */
#include "foundation/system/kvn_mem_total.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "platform/kvn_system_memory.h"

int read_mem_total() {
    const auto kilobytes = kvn_system_memory::meminfo_kilobytes("MemTotal");
    if (!kilobytes) return -1;
    return static_cast<int>(std::min<std::uint64_t>(*kilobytes, INT_MAX));
}
