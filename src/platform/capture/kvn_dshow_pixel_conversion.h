// The conversions a sample grabber makes when it is asked for 32-bit RGB
// and the device delivers YUV: YUYV (4:2:2) and NV12 (4:2:0) samples of
// ITU-R BT.601 with limited range to rows of blue, green, red, 255, bottom
// row first (as 32-bit RGB video rows are stored). The target holds width x height x 4 bytes.
#pragma once
#include <cstdint>

namespace kvn_dshow {

void yuyv_to_bgra(const std::uint8_t* source, int width, int height, std::uint8_t* target);
void nv12_to_bgra(const std::uint8_t* source, int width, int height, std::uint8_t* target);

}  // namespace kvn_dshow
