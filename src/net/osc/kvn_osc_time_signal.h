// kvn_osc_time_signal: the time signal a master machine broadcasts every
// frame, as a bundle (time tag: the frame clock in ms) holding
// "/kvn/broadcast" with: "time_signal", the next frame's time (int64 ms),
// the node id, the frame rate (float32), the frame counter (int64), the
// sender's master address (empty on a master), and four arrays: the
// synchronised clips' addresses (strings), positions, speeds and steps
// (float64 each).
//
// write leaves out the clips that do not fit the packet; read takes a
// received "/kvn/broadcast" message apart and leaves anything it does not
// recognise out.
//
// Threads: any; write builds in the buffer it is given.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/osc/kvn_osc_clip_sync.h"

class kvn_osc_received_message;

struct kvn_osc_time_signal {
    std::int64_t next_frame_ms = 0;
    std::string node_id;
    float frame_rate = 0.0f;
    std::int64_t frame_counter = 0;
    std::string master_address;
    std::vector<kvn_osc_clip_sync::report> clips;

    struct written {
        std::size_t size = 0;      // bytes, 0 when not even the bare signal fits
        std::size_t left_out = 0;  // clips that did not fit
    };
    written write(char* buffer, std::size_t capacity, std::uint64_t time_tag) const;

    // What a received "/kvn/broadcast" message carries from position on.
    struct reading {
        bool is_time_signal = false;  // false: another "/kvn/broadcast" word
        std::optional<float> frame_rate;
        bool arrays_agree = true;  // false: the clip arrays differ in length
    };
    static reading read(const kvn_osc_received_message& message, std::size_t position, kvn_osc_time_signal& into);
};
