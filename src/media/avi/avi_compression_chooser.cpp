/*
 * Converts between codecs and their stored names; "rawvideo" has no test of its own and comes back
 * as uncompressed through the fallback.
 */
#include "media/avi/avi_compression_chooser.h"

std::string_view avi_codec_name(avi_codec codec) {
    switch (codec) {
        case avi_codec::motion_jpeg: return "mjpeg";
        case avi_codec::ffv1: return "ffv1";
        case avi_codec::uncompressed: break;
    }
    return "rawvideo";
}

avi_codec avi_codec_from_name(std::string_view name) {
    if (name == "mjpeg") return avi_codec::motion_jpeg;
    if (name == "ffv1") return avi_codec::ffv1;
    return avi_codec::uncompressed;
}
