/*
 * Computes the byte count of a frame from its pixel code and size, and maps format names to pixel
 * codes.
 */
#include "platform/capture/kvn_capture_format.h"

std::size_t kvn_capture_format::frame_bytes() const {
    if (width <= 0 || height <= 0) return 0;
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (fourcc == kvn_fourcc_yuyv) return pixels * 2;
    // Each 2x2 block shares one two-byte chroma pair, and odd sizes round up so that the edge
    // pixels have one too: 5x3 takes 15 + 2 * (3 * 2) = 27 bytes.
    if (fourcc == kvn_fourcc_nv12) return pixels + 2 * (static_cast<std::size_t>((width + 1) / 2) * ((height + 1) / 2));
    if (fourcc == kvn_fourcc_bgr32 || fourcc == kvn_fourcc_bgr32_old) return pixels * 4;
    return 0;
}

std::uint32_t kvn_fourcc_from_name(const std::string& name) {
    if (name == "YUYV" || name == "YUY2") return kvn_fourcc_yuyv;
    if (name == "NV12") return kvn_fourcc_nv12;
    if (name == "RGB32" || name == "XR24") return kvn_fourcc_bgr32;
    if (name == "BGR4") return kvn_fourcc_bgr32_old;
    return 0;
}

bool kvn_fourcc_is_supported(std::uint32_t fourcc) {
    return fourcc == kvn_fourcc_yuyv || fourcc == kvn_fourcc_nv12 || fourcc == kvn_fourcc_bgr32 ||
           fourcc == kvn_fourcc_bgr32_old;
}
