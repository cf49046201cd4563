// camfeed_raw_writer: frames written whole, as the pin delivers them, to a
// file or to standard output ("-").
// Threads: the pin's streaming thread.
#pragma once
#include "camfeed_frame_writer.h"

class camfeed_raw_writer : public camfeed_frame_writer {
public:
    // "-" is standard output; any other name a file made or emptied.
    explicit camfeed_raw_writer(const std::string& target);
    ~camfeed_raw_writer() override;
    camfeed_raw_writer(const camfeed_raw_writer&) = delete;
    camfeed_raw_writer& operator=(const camfeed_raw_writer&) = delete;

    bool is_open() const { return descriptor_ >= 0; }
    bool write(const std::uint8_t* frame, std::size_t bytes, int width, int height) override;
    const std::string& problem() const override { return problem_; }

private:
    int descriptor_ = -1;
    bool owned_ = false;
    std::string problem_;
};
