/*
 * Both conversions read rows from the top and write them from the bottom of the target up, and
 * both share put_pixel's integer arithmetic. Buffer sizes are not checked here, so the caller must
 * provide a whole frame and a large enough target.
 */
#include "platform/capture/kvn_dshow_pixel_conversion.h"

#include <algorithm>

namespace kvn_dshow {

namespace {

// Clamping is needed because inputs may exceed the nominal range: luma 255 with neutral chroma
// comes to 278.
std::uint8_t conversion_clamp_byte(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); }

// One pixel of BT.601 limited-range samples, in 16.16 fixed point.
void put_pixel(int y, int u, int v, std::uint8_t* target) {
    // 76284 / 65536 is about 1.164, which stretches 16..235 to 0..255; adding 32768 before the
    // shift rounds to nearest. Luma 235 with chroma 128 gives 255.
    const int luma = (y - 16) * 76284;
    const int cb = u - 128;
    const int cr = v - 128;
    target[0] = conversion_clamp_byte((luma + 132252 * cb + 32768) >> 16);
    target[1] = conversion_clamp_byte((luma - 25625 * cb - 53281 * cr + 32768) >> 16);
    target[2] = conversion_clamp_byte((luma + 104595 * cr + 32768) >> 16);
    target[3] = 255;
}

}  // namespace

void yuyv_to_bgra(const std::uint8_t* source, int width, int height, std::uint8_t* target) {
    const int pairs = width / 2;
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* in = source + static_cast<std::size_t>(row) * width * 2;
        std::uint8_t* out = target + static_cast<std::size_t>(height - 1 - row) * width * 4;
        for (int pair = 0; pair < pairs; ++pair, in += 4, out += 8) {
            put_pixel(in[0], in[1], in[3], out);
            put_pixel(in[2], in[1], in[3], out + 4);
        }
        // An odd last pixel has luma and U but no V within the row: width 5 has 10 bytes, of which
        // two pairs use 8. Neutral 128 stands in for V.
        if (width % 2) put_pixel(in[0], in[1], 128, out);
    }
}

void nv12_to_bgra(const std::uint8_t* source, int width, int height, std::uint8_t* target) {
    const std::uint8_t* chroma = source + static_cast<std::size_t>(width) * height;
    // Chroma rows hold whole UV pairs, so an odd width rounds up: width 5 gives 6 bytes.
    const int chroma_row = (width + 1) / 2 * 2;
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* luma = source + static_cast<std::size_t>(row) * width;
        const std::uint8_t* uv = chroma + static_cast<std::size_t>(row / 2) * chroma_row;
        std::uint8_t* out = target + static_cast<std::size_t>(height - 1 - row) * width * 4;
        for (int x = 0; x < width; ++x) put_pixel(luma[x], uv[(x / 2) * 2], uv[(x / 2) * 2 + 1], out + x * 4);
    }
}

}  // namespace kvn_dshow
