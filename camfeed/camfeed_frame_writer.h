// camfeed_frame_writer: where the program puts each frame the camera pin
// delivers: bottom-up B, G, R, A rows of width x height pixels.
// Threads: the pin's streaming thread.
#pragma once
#include <cstdint>
#include <string>

class camfeed_frame_writer {
public:
    virtual ~camfeed_frame_writer() = default;
    // False when the frame could not be written; problem() says why.
    virtual bool write(const std::uint8_t* frame, std::size_t bytes, int width, int height) = 0;
    virtual const std::string& problem() const = 0;
};
