// camfeed_v4l2_writer: frames written to a loopback video device as
// 32-bit B, G, R, X pixels, top row first.
// Threads: the pin's streaming thread.
#pragma once
#include <vector>

#include "camfeed_frame_writer.h"

class camfeed_v4l2_writer : public camfeed_frame_writer {
public:
    explicit camfeed_v4l2_writer(const std::string& device);
    ~camfeed_v4l2_writer() override;
    camfeed_v4l2_writer(const camfeed_v4l2_writer&) = delete;
    camfeed_v4l2_writer& operator=(const camfeed_v4l2_writer&) = delete;

    bool is_open() const { return descriptor_ >= 0; }
    bool write(const std::uint8_t* frame, std::size_t bytes, int width, int height) override;
    const std::string& problem() const override { return problem_; }

private:
    bool set_format(int width, int height);

    std::string device_;
    int descriptor_ = -1;
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> rows_;
    std::string problem_;
};
