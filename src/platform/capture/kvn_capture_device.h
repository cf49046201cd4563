// kvn_capture_device: one opened capture device (a V4L2 capture node or a
// fake one). It offers its formats, takes a format and a frame rate, and
// streams frames on a thread of its own to a frame callback between start
// and stop. A frame whose byte count does not fit the format is dropped
// before the callback.
//
// Threads: every operation on the owner's thread; the callback runs on the
// device's streaming thread, which stop (and the destructor) joins.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/capture/kvn_capture_format.h"

// A setting of the device that the property dialog shows.
struct kvn_capture_control {
    std::uint32_t id = 0;
    std::string name;
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    std::int32_t step = 1;
    std::int32_t value = 0;
};

class kvn_capture_device {
public:
    using frame_callback = std::function<void(const std::uint8_t* data, std::size_t length)>;

    virtual ~kvn_capture_device() = default;

    // The device's card name (checked UTF-8).
    virtual std::string card_name() const = 0;
    // The formats the device offers, its current one first.
    virtual std::vector<kvn_capture_format> formats() const = 0;
    virtual kvn_capture_format current_format() const = 0;
    // Asks for a code and size; the device keeps the nearest it can give.
    // 0, or an errno value.
    virtual int set_format(std::uint32_t fourcc, int width, int height) = 0;
    // Asks for a frame rate. 0, or an errno value.
    virtual int set_rate(int fps) = 0;
    // Starts streaming to callback; 0, or an errno value (then nothing runs).
    virtual int start(frame_callback callback) = 0;
    // Stops streaming and joins the streaming thread; nothing when stopped.
    virtual void stop() = 0;
    virtual bool is_streaming() const = 0;
    virtual std::vector<kvn_capture_control> controls() const = 0;
    virtual int set_control(std::uint32_t id, std::int32_t value) = 0;
    // Frames dropped because their byte count did not fit the format.
    virtual int dropped_frames() const = 0;
};
