/*
 * Paces the signs with a steady clock and sends each to whichever outputs are switched on at that
 * moment. The pacing is shared by both outputs, and the settings are read anew for each sign, so a
 * change takes effect at the next one. The network form is built in the calling thread's packet
 * buffer.
 */
#include "net/osc/kvn_osc_livesign.h"

#include <chrono>
#include <thread>

#include <osc/OscOutboundPacketStream.h>

#include "foundation/config/kvn_config.h"
#include "foundation/system/kvn_cpu_usage_average.h"
#include "foundation/system/kvn_shell_state.h"
#include "net/osc/kvn_osc_packet_buffers.h"
#include "net/osc/kvn_osc_sender.h"
#include "net/osc/kvn_osc_targets.h"

namespace {

std::int64_t livesign_steady_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

constexpr std::int64_t livesign_interval_ns = 1'000'000'000;

}  // namespace

// An empty now_ns falls back to the steady clock, which changes of the system time do not disturb.
kvn_osc_livesign::kvn_osc_livesign(kvn_osc_sender& sender, kvn_osc_targets& targets, kvn_config& config,
                                   std::function<std::int64_t()> now_ns)
    : sender_(sender), targets_(targets), config_(config), now_ns_(now_ns ? std::move(now_ns) : livesign_steady_ns) {}

void kvn_osc_livesign::send_livesign(const std::function<void(const std::string&)>& serial_write) {
    const std::int64_t now = now_ns_();
    if (!last_ns_) {
        last_ns_ = now;
        return;
    }
    if (now - *last_ns_ < livesign_interval_ns) return;
    // Counts from this call, not from the due time, so missed signs are not made up: after a sign
    // at 2.3 s the next comes at 3.3 s or later. It is set even when both outputs are off.
    last_ns_ = now;

    bool on_serial = false;
    bool on_network = false;
    on_serial = config_.get(kvn_settings::osc_rs232_receive_osc_rs232_send_reply);
    on_network =
        config_.get(kvn_settings::osc_sendingreply) && config_.get(kvn_settings::osc_sendingreply_sendlivesign);
    if (on_serial && serial_write) serial_write("/kvn/reply " + std::to_string(kvn_frame_clock_ms32()));
    if (on_network) send_bundle();
}

void kvn_osc_livesign::send_bundle() {
    const std::int64_t memory = targets_.media_memory_counter();
    const std::pair<int, int> render = targets_.render_size();
    // Read once, so that the time tag and the first integer agree.
    const std::int64_t clock = kvn_frame_clock_ms();

    osc::OutboundPacketStream stream(sender_.thread_packet_buffer(), sender_.packet_capacity());
    // The receiver reads the integers by position, so their order is fixed. The memory counter is
    // cut to 32 bits and sign-extended: 3221225472 is sent as -1073741824.
    stream << osc::BeginBundle(static_cast<osc::uint64>(clock)) << osc::BeginMessage("/kvn/reply") << "livesign"
           << static_cast<osc::int64>(clock) << static_cast<osc::int64>(kvn_shell::frame_counter())
           << static_cast<osc::int64>(static_cast<std::int32_t>(static_cast<std::uint32_t>(memory)))
           << static_cast<osc::int64>(average_process_cpu_usage())
           << static_cast<osc::int64>(std::thread::hardware_concurrency()) << static_cast<osc::int64>(render.first)
           << static_cast<osc::int64>(render.second) << osc::EndMessage << osc::EndBundle;
    sender_.send_reply(stream.Data(), stream.Size());
}
