// kvn_fake_capture_device: a capture device that delivers the raw frames of
// a file or FIFO in a loop at its rate: each frame is the next
// format.frame_bytes() bytes; at the end of a file it starts again from the
// beginning, at the end of a FIFO's writer it opens the FIFO again. A frame
// cut short by the end of the file is dropped. It offers its one format;
// set_format keeps it, set_rate changes the rate.
//
// Threads: see kvn_capture_device; the streaming thread waits in poll() with
// a short time-out, so stop ends it promptly even on a FIFO with no writer.
#pragma once
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/capture/kvn_capture_device.h"
#include "platform/capture/kvn_fake_capture_list.h"

class kvn_fake_capture_device final : public kvn_capture_device {
public:
    explicit kvn_fake_capture_device(kvn_fake_capture_entry entry);
    ~kvn_fake_capture_device() override;

    std::string card_name() const override { return entry_.name; }
    std::vector<kvn_capture_format> formats() const override { return {entry_.format}; }
    kvn_capture_format current_format() const override { return entry_.format; }
    int set_format(std::uint32_t fourcc, int width, int height) override;
    int set_rate(int fps) override;
    int start(frame_callback callback) override;
    void stop() override;
    bool is_streaming() const override { return thread_.joinable(); }
    std::vector<kvn_capture_control> controls() const override;
    int set_control(std::uint32_t id, std::int32_t value) override;
    int dropped_frames() const override { return dropped_.load(); }

private:
    void stream(frame_callback callback);
    // Fills buffer from the file; false when stopping.
    bool read_frame(int& fd, std::vector<std::uint8_t>& buffer);
    // Waits up to the time; false when stopping.
    bool wait_until(std::chrono::steady_clock::time_point when);

    kvn_fake_capture_entry entry_;
    std::int32_t brightness_ = 0;
    std::thread thread_;
    std::mutex stop_lock_;
    std::condition_variable stop_signal_;
    bool stopping_ = false;
    std::atomic<int> dropped_{0};
};
