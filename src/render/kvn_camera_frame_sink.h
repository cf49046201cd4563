// kvn_camera_frame_sink: takes every frame the virtual camera memory was
// given, right after it was copied there: width x height pixels of 4 bytes
// (B, G, R, A), bottom row first. The master output is one; it hands the
// frames to its recorder.
//
// Who calls: the virtual camera writer, on the GUI thread, inside the
// master output's draw. The pixels are valid only during the call.
#pragma once
#include <cstddef>
#include <cstdint>

class kvn_camera_frame_sink {
public:
    virtual ~kvn_camera_frame_sink() = default;
    virtual void feed_recorder(const std::uint8_t* pixels, std::size_t bytes, int width, int height) = 0;
};
