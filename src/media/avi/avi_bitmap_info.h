// avi_bitmap_info: the frame format of an AVI stream, the 40-byte bitmap
// information header of the file format: width, height (positive: rows
// bottom-up), planes, bits a pixel, compression (0: uncompressed RGB),
// the byte count of one frame and the fields that stay 0.
#pragma once
#include <cstdint>

struct avi_bitmap_info {
    std::uint32_t size = 40;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t planes = 0;
    std::uint16_t bit_count = 0;
    std::uint32_t compression = 0;
    std::uint32_t image_size = 0;
    std::int32_t x_pels_per_meter = 0;
    std::int32_t y_pels_per_meter = 0;
    std::uint32_t colours_used = 0;
    std::uint32_t colours_important = 0;

    // Bytes of one row of 24-bit pixels, padded to a multiple of 4.
    static constexpr std::int64_t row_bytes_24(std::int64_t width) { return (width * 24 + 31) / 32 * 4; }
    // An uncompressed 24-bit header of width x height.
    static avi_bitmap_info rgb24(std::int32_t width, std::int32_t height) {
        avi_bitmap_info info;
        info.width = width;
        info.height = height;
        info.planes = 1;
        info.bit_count = 24;
        info.image_size = static_cast<std::uint32_t>(height * row_bytes_24(width));
        return info;
    }
};
