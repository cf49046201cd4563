/*
 * Translates between a capture format, meaning pixel code, size and rate, and a media type that
 * carries the same facts in a video header. The way back drops the row order and yields one pixel
 * code for RGB32.
 */
#include "platform/capture/kvn_dshow_video_types.h"

#include <cstdlib>

namespace kvn_dshow {

namespace {
// Frame durations in a video header count 100 ns units.
constexpr REFERENCE_TIME video_units_per_second = 10'000'000;
}

GUID subtype_of_fourcc(std::uint32_t fourcc) {
    if (fourcc == kvn_fourcc_yuyv) return MEDIASUBTYPE_YUY2;
    if (fourcc == kvn_fourcc_nv12) return MEDIASUBTYPE_NV12;
    // Both codes share one subtype, so fourcc_of_subtype cannot tell them apart and returns
    // kvn_fourcc_bgr32.
    if (fourcc == kvn_fourcc_bgr32 || fourcc == kvn_fourcc_bgr32_old) return MEDIASUBTYPE_RGB32;
    return GUID_NULL;
}

std::uint32_t fourcc_of_subtype(const GUID& subtype) {
    if (subtype == MEDIASUBTYPE_YUY2) return kvn_fourcc_yuyv;
    if (subtype == MEDIASUBTYPE_NV12) return kvn_fourcc_nv12;
    if (subtype == MEDIASUBTYPE_RGB32) return kvn_fourcc_bgr32;
    return 0;
}

AM_MEDIA_TYPE video_type(const kvn_capture_format& format, bool bottom_up) {
    AM_MEDIA_TYPE type;
    type.majortype = MEDIATYPE_Video;
    type.subtype = subtype_of_fourcc(format.fourcc);
    VIDEOINFOHEADER header;
    // A rate of zero or less is stored as 0, which also avoids the division by zero.
    header.AvgTimePerFrame = format.fps > 0 ? video_units_per_second / format.fps : 0;
    header.bmiHeader.biWidth = format.width;
    const bool rgb = type.subtype == MEDIASUBTYPE_RGB32;
    // Top-down RGB with 480 rows gets -480. YUV keeps a positive height whatever bottom_up says.
    header.bmiHeader.biHeight = rgb && !bottom_up ? -format.height : format.height;
    // Average bits per pixel: NV12 has 8 of luma plus 4 of shared chroma.
    header.bmiHeader.biBitCount = static_cast<std::uint16_t>(rgb ? 32 : (type.subtype == MEDIASUBTYPE_NV12 ? 12 : 16));
    header.bmiHeader.biCompression = rgb ? 0 : fourcc_of_subtype(type.subtype);
    header.bmiHeader.biSizeImage = static_cast<std::uint32_t>(format.frame_bytes());
    header.rcSource = {0, 0, format.width, format.height};
    header.rcTarget = header.rcSource;
    type.set_video_info(header);
    return type;
}

kvn_capture_format format_of_type(const AM_MEDIA_TYPE& type) {
    VIDEOINFOHEADER header;
    if (type.majortype != MEDIATYPE_Video || !type.video_info(header)) return {};
    kvn_capture_format format;
    format.fourcc = fourcc_of_subtype(type.subtype);
    format.width = header.bmiHeader.biWidth;
    format.height = std::abs(header.bmiHeader.biHeight);
    // Both divisions truncate, yet common rates survive: 30 is stored as 333333, and 10000000 /
    // 333333 gives 30 again.
    format.fps = header.AvgTimePerFrame > 0 ? static_cast<int>(video_units_per_second / header.AvgTimePerFrame) : 0;
    return format;
}

}  // namespace kvn_dshow
