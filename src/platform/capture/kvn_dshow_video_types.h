// Video media types of the capture graph: the type a capture format gives
// (32-bit RGB rows top row first carry a negative height, as such rows do
// in a video header) and the way back from a subtype to a pixel code.
#pragma once
#include <cstdint>

#include "platform/capture/kvn_capture_format.h"
#include "platform/capture/kvn_dshow_types.h"

namespace kvn_dshow {

GUID subtype_of_fourcc(std::uint32_t fourcc);
// 0 for a subtype that is none of YUY2, NV12, RGB32.
std::uint32_t fourcc_of_subtype(const GUID& subtype);
// bottom_up: 32-bit RGB rows stored bottom row first (a positive height).
AM_MEDIA_TYPE video_type(const kvn_capture_format& format, bool bottom_up = false);
// The format that a video type describes (0 for what it does not).
kvn_capture_format format_of_type(const AM_MEDIA_TYPE& type);

}  // namespace kvn_dshow
