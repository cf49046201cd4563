/*
 * Settles by which matrix and range a stream's YCbCr samples become RGB, and translates that
 * choice for its two users. of_stream reduces FFmpeg's numbers to a small value; scaler_matrix
 * turns it into libswscale's number and planar_shader_name into an effect name, so both routes
 * rest on one decision.
 */
#include "media/ffmpeg/kvn_yuv_colours.h"

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace {

// Streams of this many lines and more that state no matrix are HD: BT.709.
constexpr int yuv_colours_hd_lines = 720;

bool yuv_colours_full_range_format(int pixel_format) {
    switch (pixel_format) {
        case AV_PIX_FMT_YUVJ420P:
        case AV_PIX_FMT_YUVJ422P:
        case AV_PIX_FMT_YUVJ444P:
        case AV_PIX_FMT_YUVJ440P:
        case AV_PIX_FMT_YUVJ411P: return true;
        default: return false;
    }
}

}  // namespace

kvn_yuv_colours kvn_yuv_colours::of_stream(int colour_space, int colour_range, int pixel_format, int height) {
    // The height gives only the starting guess, which a stated matrix known below replaces. An
    // unstated stream of 1080 lines stays BT.709 and one of 576 lines BT.601, while 1080 lines
    // stated as SMPTE170M become BT.601.
    matrix_kind matrix = height >= yuv_colours_hd_lines ? matrix_kind::bt709 : matrix_kind::bt601;
    switch (colour_space) {
        case AVCOL_SPC_BT709:
        case AVCOL_SPC_SMPTE240M: matrix = matrix_kind::bt709; break;
        case AVCOL_SPC_FCC:
        case AVCOL_SPC_BT470BG:
        case AVCOL_SPC_SMPTE170M: matrix = matrix_kind::bt601; break;
        case AVCOL_SPC_BT2020_NCL:
        case AVCOL_SPC_BT2020_CL: matrix = matrix_kind::bt2020; break;
        default: break;  // unstated, or a matrix without a reading of its own here
    }
    // A full range pixel format wins even when the stream states limited range.
    return {matrix, colour_range == AVCOL_RANGE_JPEG || yuv_colours_full_range_format(pixel_format)};
}

int kvn_yuv_colours::scaler_matrix() const {
    switch (matrix_) {
        case matrix_kind::bt709: return SWS_CS_ITU709;
        case matrix_kind::bt2020: return SWS_CS_BT2020;
        case matrix_kind::bt601: break;
    }
    return SWS_CS_ITU601;
}

const char* kvn_yuv_colours::planar_shader_name(bool slow_motion) const {
    // Indexed by matrix, then range, then slow motion.
    static const char* const names[3][2][2] = {
        {{"sys_yuv420bgra", "sys_yuv420bgra_slomo"}, {"sys_yuv420bgra_full", "sys_yuv420bgra_full_slomo"}},
        {{"sys_yuv420bgra_bt709", "sys_yuv420bgra_bt709_slomo"},
         {"sys_yuv420bgra_bt709_full", "sys_yuv420bgra_bt709_full_slomo"}},
        {{"sys_yuv420bgra_bt2020", "sys_yuv420bgra_bt2020_slomo"},
         {"sys_yuv420bgra_bt2020_full", "sys_yuv420bgra_bt2020_full_slomo"}},
    };
    // The rows follow the order of matrix_kind, so a new kind needs its row at the same place.
    // BT.709 in full range without slow motion reads names[1][1][0].
    return names[static_cast<int>(matrix_)][full_range_ ? 1 : 0][slow_motion ? 1 : 0];
}
