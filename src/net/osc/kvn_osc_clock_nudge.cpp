/*
 * Steers this machine's frame clock towards the elected master's in small fixed steps. receive()
 * lets through only the master's messages, and apply() compares the two clock offsets and shifts
 * the timer's deadline, so a large gap closes over many nudges instead of one visible jump.
 */
#include "net/osc/kvn_osc_clock_nudge.h"

#include <cmath>
#include <cstring>

#include <osc/OscException.h>
#include <osc/OscReceivedElements.h>

#include "foundation/report/kvn_report.h"
#include "foundation/system/kvn_shell_state.h"
#include "net/osc/kvn_osc_frame_timer.h"
#include "net/osc/kvn_osc_peers.h"
#include "net/osc/kvn_osc_ping_list.h"

kvn_osc_clock_nudge::kvn_osc_clock_nudge(std::string node_id, const kvn_osc_peers& peers,
                                         const kvn_osc_ping_list& pings, kvn_osc_frame_timer& timer)
    : node_id_(std::move(node_id)), peers_(peers), pings_(pings), timer_(timer) {}

double kvn_osc_clock_nudge::receive(const osc::ReceivedMessage& message, const IpEndpointName& sender) {
    if (std::strcmp(message.AddressPattern(), "/kvn/broadcast") != 0) return 0.0;
    // Tested before the arguments are read, so a malformed message from another machine cannot use
    // up the single error report.
    if (peers_.master_number() != sender.address) return 0.0;
    try {
        return apply(message);
    } catch (const osc::Exception&) {
        // Later malformed nudges are dropped without a word: one a frame
        // would flood the log.
        if (!error_reported_.exchange(true)) KVN_ERROR("IO019: OSC severe error in flip_signal, abort receiving");
        return 0.0;
    }
}

double kvn_osc_clock_nudge::apply(const osc::ReceivedMessage& message) {
    const double local_offset_ms = timer_.steady_clock_ms() - kvn_shell::engine_time();
    osc::ReceivedMessageArgumentStream arguments = message.ArgumentStream();
    const char* word = nullptr;
    const char* node = nullptr;
    osc::int64 offset_us = 0;
    osc::int64 ignored_count = 0;
    double ignored_value = 0.0;
    // A missing, wrongly typed or surplus argument throws here, and receive() turns that into 0.
    arguments >> word >> node >> offset_us >> ignored_count >> ignored_value >> osc::EndMessage;
    if (std::strcmp(word, "flip_signal") != 0 || node_id_ == node) return 0.0;
    const float master_offset_ms = static_cast<float>(offset_us) / 1000.0f;
    const float delay_ms = static_cast<float>(pings_.half_mean_us()) / 1000.0f;
    // With a local offset of 105 ms, a master offset of 100000 us and a delay of 2 ms, apart is
    // 105 - 100 - 2 = 3 ms; that is past the tolerance, so the shift is +0.01 ms.
    const double apart = local_offset_ms - master_offset_ms - delay_ms;
    if (std::fabs(apart) <= tolerance_ms) return 0.0;
    const double shift = apart > 0.0 ? step_ms : -step_ms;
    timer_.shift_frame_deadline(shift);
    return shift;
}
