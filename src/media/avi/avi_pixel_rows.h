// avi_pixel_rows: turns frames of 4-byte pixels (B, G, R, A) into the rows
// of an uncompressed 24-bit AVI frame (B, G, R, each row padded to a
// multiple of 4 bytes). Both keep the bottom row first.
//
// Threads: no state; any thread.
#pragma once
#include <cstdint>

class avi_pixel_rows {
public:
    // Converts width x height pixels of in (rows of width x 4 bytes) into
    // out, which holds height x avi_bitmap_info::row_bytes_24(width) bytes.
    static void to_bgr24(const std::uint8_t* in, int width, int height, std::uint8_t* out);
};
