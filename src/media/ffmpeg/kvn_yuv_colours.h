// How the YCbCr samples of a movie become RGB: the matrix (BT.601, BT.709
// or BT.2020) and the range (limited: luma 16..235, chroma 16..240; full:
// 0..255) that the stream states. A stream that states no matrix is read as
// players read it: BT.601 below 720 lines, BT.709 from 720 lines; one that
// states no range is limited, unless its pixel format is one of the full
// range ("J") formats.
//
// Both ways a movie frame becomes RGB follow it: the scaler of the decoding
// core (packed frames) and the conversion pass of planar 4:2:0 frames,
// whose name it gives. A plain value; any thread.
#pragma once

class kvn_yuv_colours {
public:
    enum class matrix_kind { bt601, bt709, bt2020 };

    kvn_yuv_colours() = default;
    kvn_yuv_colours(matrix_kind matrix, bool full_range) : matrix_(matrix), full_range_(full_range) {}

    // From FFmpeg's colour space and range numbers (AVColorSpace,
    // AVColorRange), the pixel format (AVPixelFormat) and the picture's
    // height in lines.
    static kvn_yuv_colours of_stream(int colour_space, int colour_range, int pixel_format, int height);

    matrix_kind matrix() const { return matrix_; }
    bool full_range() const { return full_range_; }
    // The scaler's number of the matrix (SWS_CS_..., for sws_getCoefficients).
    int scaler_matrix() const;
    // The system effect that turns planar 4:2:0 frames in these colours into
    // RGB: "sys_yuv420bgra" (BT.601, limited range) with "_bt709" or
    // "_bt2020" for the other matrices, "_full" for full range and "_slomo"
    // for the slow-motion blend.
    const char* planar_shader_name(bool slow_motion) const;

    bool operator==(const kvn_yuv_colours&) const = default;

private:
    matrix_kind matrix_ = matrix_kind::bt601;
    bool full_range_ = false;
};
