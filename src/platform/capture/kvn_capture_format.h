// kvn_capture_format: the picture format of a capture device: pixel code
// (the V4L2 four-character code), size and frame rate, with the byte count
// of one frame. The codes a capture device may deliver here are YUYV
// (4:2:2, two bytes a pixel), NV12 (4:2:0, a luma plane then interleaved
// chroma) and 32-bit RGB (blue, green, red, a fourth byte, top row first).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct kvn_capture_format {
    std::uint32_t fourcc = 0;
    int width = 0;
    int height = 0;
    int fps = 0;

    // The bytes one frame of this format takes, 0 for a code that is none
    // of the three or a size that is not positive.
    std::size_t frame_bytes() const;
    bool operator==(const kvn_capture_format& other) const = default;
};

constexpr std::uint32_t kvn_make_fourcc(char a, char b, char c, char d) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(a)) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 8) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(d)) << 24);
}

inline constexpr std::uint32_t kvn_fourcc_yuyv = kvn_make_fourcc('Y', 'U', 'Y', 'V');
inline constexpr std::uint32_t kvn_fourcc_nv12 = kvn_make_fourcc('N', 'V', '1', '2');
// 32-bit RGB in blue, green, red, X byte order.
inline constexpr std::uint32_t kvn_fourcc_bgr32 = kvn_make_fourcc('X', 'R', '2', '4');
inline constexpr std::uint32_t kvn_fourcc_bgr32_old = kvn_make_fourcc('B', 'G', 'R', '4');

// The code for a name of the fake device list ("YUYV", "YUY2", "NV12",
// "RGB32", "BGR4", "XR24"); 0 for any other name.
std::uint32_t kvn_fourcc_from_name(const std::string& name);
// True for the codes a capture device may deliver here.
bool kvn_fourcc_is_supported(std::uint32_t fourcc);
