// kvn_capture_system: the capture devices of this machine, in node order:
// their card names and a way to open one by position. The program's
// system is the V4L2 capture nodes (/dev/video*), or, while the variable
// KVN_V4L2_FAKE names fake devices, those (a fake device whose frames
// file cannot be read does not open).
//
// Threads: any thread; each call looks at the devices afresh.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/capture/kvn_capture_device.h"

class kvn_capture_system {
public:
    virtual ~kvn_capture_system() = default;
    virtual std::vector<std::string> device_names() const = 0;
    // The device at that position of device_names, opened; null when there
    // is none or it cannot be opened (reason: an errno value, else 0).
    virtual std::unique_ptr<kvn_capture_device> open(std::size_t index, int& reason) const = 0;
};

// The fake devices while KVN_V4L2_FAKE is set, else the V4L2 nodes.
std::shared_ptr<kvn_capture_system> kvn_make_capture_system();
