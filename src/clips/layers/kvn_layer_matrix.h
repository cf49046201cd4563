// kvn_layer_matrix: the texture matrix of a layer, which maps a point of
// the track's output (0..1 across its width and height) to the point of the
// clip's texture sampled there. Pure arithmetic on the values the layer
// reads from its controls, its media and the render size, so the track, the
// preview shading and the tests share one computation.
//
// In order, applied to an output point: the offset to the output centre
// (or, placed pixel for pixel, to the centre of the placed rectangle) and
// the translation, the scale mode, the rotation in a space where x counts
// in output heights (right angles stay right angles on a wide output), the
// scale and aspect factors, and the way back so that the output centre
// samples the texture centre.
#pragma once
#include <array>
#include <optional>
#include <utility>

#include <wx/string.h>

#include "foundation/math/kvn_mat4.h"

// The scale modes of a layer; presets (output regions) follow from 4 on.
namespace kvn_layer_scale_mode {
inline constexpr int fill = 0;
inline constexpr int aspect = 1;
inline constexpr int one_to_one = 2;
inline constexpr int pixelwise = 3;
inline constexpr int first_preset = 4;
}  // namespace kvn_layer_scale_mode

struct kvn_layer_matrix_input {
    double media_width = 0.0;
    double media_height = 0.0;
    double render_width = 0.0;
    double render_height = 0.0;
    // A preload that is not active renders at reduced size.
    bool resting_preload = false;
    // The raw control values, 0..1.
    double scale = 0.2;
    double scale_xy = 0.5;
    double rotation = 0.5;
    double translation_x = 0.5;
    double translation_y = 0.5;
    // fill, aspect, one_to_one or pixelwise (presets resolved by the caller).
    int scale_mode = kvn_layer_scale_mode::aspect;
    int px = 0;
    int py = 0;
    int sx = 0;
    int sy = 0;
    // The media's translation range for the picture scale factors.
    std::pair<double, double> translation_range{1.0, 1.0};
};

// The scale factor max(1e-7, 5 x scale) and aspect factor j =
// 2 x max(1e-7, scale_xy), as the matrix uses them.
float kvn_layer_scale_factor(double scale);
float kvn_layer_aspect_factor(double scale_xy);

// The identity for a media or an output without size. A pixel placement
// with no width or height maps every point far outside the texture (the
// caller clamps to the border, so nothing shows).
kvn_mat4 kvn_layer_texture_matrix(const kvn_layer_matrix_input& in);

// True when the input places the picture into an empty rectangle.
bool kvn_layer_placement_is_empty(const kvn_layer_matrix_input& in);

// The render width and height a preload at rest works at: halved until the
// width is 512 or less.
std::pair<double, double> kvn_resting_preload_size(double width, double height);

// An output-region preset line "PX, PY, SX, SY / label": the four numbers
// before the first "/" (the whole line without one); none unless exactly
// four numbers remain once pieces that are not numbers are dropped.
std::optional<std::array<int, 4>> kvn_parse_layer_preset(const wxString& line);
