// The NDI runtime as the program uses it: start and stop the runtime, a
// finder that lists the NDI senders on the network, and senders that
// publish a picture stream under a name.
//
// Backends: kvn_ndi_null_runtime (this system has no NDI runtime: every
// start reports so) and, in tests, a fake. Failures throw
// kvn_platform_unavailable or std::runtime_error with the reason.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What a finder looks for.
struct kvn_ndi_finder_settings {
    bool show_local_sources = true;
    std::string groups;     // empty: the default groups
    std::string extra_ips;  // further addresses to ask, comma separated
};

class kvn_ndi_finder {
public:
    virtual ~kvn_ndi_finder() = default;
    // The names of the senders the finder knows now, in its own order.
    // Called by the discovery thread, never concurrently. Must not block.
    virtual std::vector<std::string> current_sources() = 0;
};

// What a sender is made with.
struct kvn_ndi_sender_settings {
    std::string name;    // the stream's name on the network
    std::string groups;  // empty: no groups
    bool clock_video = true;
    bool clock_audio = true;
};

// One video frame as a sender publishes it: BGRX rows, top row first.
struct kvn_ndi_video_frame {
    static constexpr std::uint32_t fourcc_bgrx = 0x58524742u;  // 'B' 'G' 'R' 'X'
    // The timecode the runtime fills in itself.
    static constexpr std::int64_t synthesised_timecode = INT64_MAX;
    int xres = 0;
    int yres = 0;
    std::uint32_t fourcc = fourcc_bgrx;
    int frame_rate_n = 30;
    int frame_rate_d = 1;
    float picture_aspect_ratio = 0.0f;  // 0: square pixels
    bool progressive = true;
    std::int64_t timecode = synthesised_timecode;
    const std::uint8_t* data = nullptr;
    int line_stride_in_bytes = 0;  // 0: xres x 4
};

class kvn_ndi_sender {
public:
    // Destroying the sender ends its stream.
    virtual ~kvn_ndi_sender() = default;
    // Queues the frame and returns; the runtime reads frame.data after the
    // call, so it must stay unchanged until this sender's next send has
    // returned. Throws on failure. GUI thread.
    virtual void send_video_async(const kvn_ndi_video_frame& frame) = 0;
};

class kvn_ndi_runtime {
public:
    virtual ~kvn_ndi_runtime() = default;
    // Starts the runtime; throws when it cannot be started. Called by the
    // discovery thread once before it creates its finder.
    virtual void initialize() = 0;
    // Throws when no finder can be made. Called by the discovery thread.
    virtual std::unique_ptr<kvn_ndi_finder> create_finder(const kvn_ndi_finder_settings& settings) = 0;
    // A sender publishing under settings.name; throws when none can be
    // made. GUI thread.
    virtual std::unique_ptr<kvn_ndi_sender> create_sender(const kvn_ndi_sender_settings& settings) = 0;
    // Stops the runtime; never throws. Called by whoever stops discovery,
    // after the discovery thread has ended.
    virtual void shutdown() noexcept = 0;
};
