// kvn_osc_clock_nudge: a master's nudge of this machine's frame clock. A
// single message "/kvn/broadcast" with exactly the arguments "flip_signal",
// the sender's node id, a clock offset in microseconds (int64) and two
// ignored values (int64, float64) compares the sender's offset with this
// machine's own (steady clock minus frame clock) less half the mean echo
// time to the master; past half a millisecond apart the next frame
// deadline moves by a hundredth of a millisecond towards the master.
//
// Only the elected master nudges; a nudge carrying this node's id changes
// nothing. A malformed nudge is reported once per object as IO019 and
// reception goes on.
//
// Threads: receive runs on the OSC receive thread.
#pragma once
#include <atomic>
#include <string>

#include <ip/IpEndpointName.h>

namespace osc {
class ReceivedMessage;
}
class kvn_osc_frame_timer;
class kvn_osc_peers;
class kvn_osc_ping_list;

class kvn_osc_clock_nudge {
public:
    // Offsets closer than this (ms) are left alone.
    static constexpr double tolerance_ms = 0.5;
    // The move of the deadline per nudge (ms).
    static constexpr double step_ms = 0.01;

    // All referenced objects must outlive this one.
    kvn_osc_clock_nudge(std::string node_id, const kvn_osc_peers& peers, const kvn_osc_ping_list& pings,
                        kvn_osc_frame_timer& timer);

    // Handles one received single message from sender; the deadline shift
    // it made (0 for none).
    double receive(const osc::ReceivedMessage& message, const IpEndpointName& sender);

private:
    double apply(const osc::ReceivedMessage& message);

    const std::string node_id_;
    const kvn_osc_peers& peers_;
    const kvn_osc_ping_list& pings_;
    kvn_osc_frame_timer& timer_;
    std::atomic<bool> error_reported_{false};
};
