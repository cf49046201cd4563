// kvn_v4l2_capture_device: an opened V4L2 capture node, streaming through
// four memory-mapped buffers. Formats are the node's YUYV, NV12 and 32-bit
// RGB ones; set_format is VIDIOC_S_FMT, set_rate VIDIOC_S_PARM, the
// controls the node's integer and boolean controls.
//
// Threads: see kvn_capture_device; the streaming thread waits in poll()
// with a short time-out, so stop ends it promptly.
#pragma once
#include <atomic>
#include <thread>

#include "platform/capture/kvn_capture_device.h"

class kvn_v4l2_capture_device final : public kvn_capture_device {
public:
    // fd: an open capture node, owned from now on.
    kvn_v4l2_capture_device(int fd, std::string card);
    ~kvn_v4l2_capture_device() override;
    kvn_v4l2_capture_device(const kvn_v4l2_capture_device&) = delete;
    kvn_v4l2_capture_device& operator=(const kvn_v4l2_capture_device&) = delete;

    std::string card_name() const override { return card_; }
    std::vector<kvn_capture_format> formats() const override;
    kvn_capture_format current_format() const override;
    int set_format(std::uint32_t fourcc, int width, int height) override;
    int set_rate(int fps) override;
    int start(frame_callback callback) override;
    void stop() override;
    bool is_streaming() const override { return thread_.joinable(); }
    std::vector<kvn_capture_control> controls() const override;
    int set_control(std::uint32_t id, std::int32_t value) override;
    int dropped_frames() const override { return dropped_.load(); }

private:
    struct mapped_buffer {
        void* start = nullptr;
        std::size_t length = 0;
    };
    int map_buffers();
    void unmap_buffers();
    void stream(frame_callback callback, kvn_capture_format format);

    int fd_;
    std::string card_;
    std::vector<mapped_buffer> buffers_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> dropped_{0};
};
