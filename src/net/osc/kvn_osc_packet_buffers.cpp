/*
 * Holds one packet size for the whole process and one buffer of that size per thread. The size is
 * fixed by whichever call comes first, so later calls with another store get the same value.
 */
#include "net/osc/kvn_osc_packet_buffers.h"

#include <algorithm>
#include <memory>

#include "foundation/config/kvn_config.h"
#include "foundation/system/kvn_shell_state.h"

std::size_t osc_packet_capacity(kvn_config& config) {
    static const std::size_t capacity = [&config] {
        // A bundle head, one element and a short message need some room.
        return static_cast<std::size_t>(std::max(config.get(kvn_settings::osc_sending_mtu_size), 64));
    }();
    return capacity;
}

char* osc_thread_packet_buffer(kvn_config& config) {
    thread_local const std::unique_ptr<char[]> buffer = std::make_unique<char[]>(osc_packet_capacity(config));
    return buffer.get();
}

std::int64_t kvn_frame_clock_ms() { return kvn_shell::engine_time_ms(); }

std::int32_t kvn_frame_clock_ms32() {
    // The value turns negative at 2147483648 ms, after about 24.9 days.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(kvn_frame_clock_ms()));
}
