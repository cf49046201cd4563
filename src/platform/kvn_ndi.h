// The NDI runtime as the program uses it: start and stop the runtime, and a
// finder that lists the NDI senders on the network.
//
// Backends: kvn_ndi_null_runtime (this system has no NDI runtime: every
// start reports so) and, in tests, a fake. Failures throw
// kvn_platform_unavailable or std::runtime_error with the reason.
#pragma once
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

class kvn_ndi_runtime {
public:
    virtual ~kvn_ndi_runtime() = default;
    // Starts the runtime; throws when it cannot be started. Called by the
    // discovery thread once before it creates its finder.
    virtual void initialize() = 0;
    // Throws when no finder can be made. Called by the discovery thread.
    virtual std::unique_ptr<kvn_ndi_finder> create_finder(const kvn_ndi_finder_settings& settings) = 0;
    // Stops the runtime; never throws. Called by whoever stops discovery,
    // after the discovery thread has ended.
    virtual void shutdown() noexcept = 0;
};
