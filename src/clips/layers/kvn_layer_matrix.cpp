/*
 * Builds a layer's texture matrix by multiplying scale, shift and turn steps onto the right of one
 * running matrix, so the step written last is the first to act on an output point. The size and
 * empty-placement checks come before these steps, which divide by the same sizes. The scale and
 * aspect helpers keep their factors above zero for the same reason. Preset lines are parsed
 * separately into four plain integers.
 */
#include "clips/layers/kvn_layer_matrix.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

namespace {

kvn_mat4 layer_mat_scaled(const kvn_mat4& m, float x, float y) {
    kvn_mat4 s = mat4_identity();
    s[0] = x;
    s[5] = y;
    return mat4_multiply(m, s);
}

kvn_mat4 layer_mat_translated(const kvn_mat4& m, float x, float y) {
    kvn_mat4 t = mat4_identity();
    t[12] = x;
    t[13] = y;
    return mat4_multiply(m, t);
}

// Every point to (-1, -1), outside the texture.
kvn_mat4 layer_mat_outside() {
    kvn_mat4 m{};
    m[10] = 1.0f;
    m[12] = -1.0f;
    m[13] = -1.0f;
    m[15] = 1.0f;
    return m;
}

// One piece of a preset: a decimal integer after optional white space.
std::optional<int> layer_preset_number(const std::string& piece) {
    const char* begin = piece.c_str();
    char* end = nullptr;
    // strtol sets errno on overflow but leaves it alone on success, so an older error would reject
    // a good number.
    errno = 0;
    const long n = std::strtol(begin, &end, 10);
    // Text after the digits is ignored: "12px" gives 12, while an empty piece gives nothing.
    if (end == begin || errno != 0) return std::nullopt;
    return static_cast<int>(std::clamp<long>(n, -2147483647L, 2147483647L));
}

}  // namespace

// The default 0.2 gives 1, the unscaled picture; the floor keeps 1 / s finite when the control is
// at 0.
float kvn_layer_scale_factor(double scale) { return static_cast<float>(std::max(1e-7, 5.0 * scale)); }

float kvn_layer_aspect_factor(double scale_xy) { return static_cast<float>(2.0 * std::max(1e-7, scale_xy)); }

bool kvn_layer_placement_is_empty(const kvn_layer_matrix_input& in) {
    return in.scale_mode == kvn_layer_scale_mode::pixelwise && (in.sx <= 0 || in.sy <= 0);
}

std::pair<double, double> kvn_resting_preload_size(double width, double height) {
    if (width <= 512.0) return {width, height};
    // 1920 x 1080 takes k to 4 and gives 480 x 270. The width alone decides, and the height
    // follows by the same divisor.
    double k = 2.0;
    while (width / k > 512.0) k *= 2.0;
    return {width / k, height / k};
}

kvn_mat4 kvn_layer_texture_matrix(const kvn_layer_matrix_input& in) {
    kvn_mat4 m = mat4_identity();
    const double mw = in.media_width;
    const double mh = in.media_height;
    double rw = in.render_width;
    double rh = in.render_height;
    if (mw <= 0.0 || mh <= 0.0 || rw <= 0.0 || rh <= 0.0) return m;
    if (kvn_layer_placement_is_empty(in)) return layer_mat_outside();

    const float aspect = static_cast<float>(rw / rh) / static_cast<float>(mw / mh);
    if (in.resting_preload) std::tie(rw, rh) = kvn_resting_preload_size(rw, rh);
    const double ax = rw / mw;
    const double ay = rh / mh;
    m = layer_mat_scaled(m, static_cast<float>(ax), static_cast<float>(ay));
    m = layer_mat_translated(m, static_cast<float>(0.5 / ax), static_cast<float>(0.5 / ay));
    const float j = kvn_layer_aspect_factor(in.scale_xy);
    m = layer_mat_scaled(m, static_cast<float>(1.0 / j), j);
    const float s = kvn_layer_scale_factor(in.scale);
    m = layer_mat_scaled(m, static_cast<float>(1.0 / s), static_cast<float>(1.0 / s));
    // Pairs with the 1 / p scale after the rotation; both must use the same p, or an unrotated
    // picture would be stretched.
    const float p = static_cast<float>(rh / rw);
    m = layer_mat_scaled(m, p, 1.0f);
    // 0.5 is no turn; 0 and 1 are half turns either way.
    const float radians = static_cast<float>(360.0 * in.rotation - 180.0) * 0.017453292f;
    m = mat4_rotate(m, radians, 0.0f, 0.0f, 1.0f);
    m = layer_mat_scaled(m, 1.0f / p, 1.0f);

    switch (in.scale_mode) {
        case kvn_layer_scale_mode::fill:
            m = layer_mat_scaled(m, static_cast<float>(mw / rw), static_cast<float>(mh / rh));
            break;
        case kvn_layer_scale_mode::aspect: {
            // A 16:9 output with 4:3 media has aspect 1.33, so the picture fills the height and
            // leaves room at both sides.
            const double q = aspect > 1.0f ? mh / rh : mw / rw;
            m = layer_mat_scaled(m, static_cast<float>(q), static_cast<float>(q));
            break;
        }
        case kvn_layer_scale_mode::pixelwise:
            m = layer_mat_scaled(m, static_cast<float>(mw / in.sx), static_cast<float>(mh / in.sy));
            break;
        default: break;
    }
    m = layer_mat_translated(m, -static_cast<float>(0.5 / ax), -static_cast<float>(0.5 / ay));

    const auto [kx, ky] = in.translation_range;
    // 0.5 gives no shift. A larger value moves the sampled point right, so the picture itself
    // moves left.
    const float u = static_cast<float>(2.0 * in.translation_x - 1.0);
    const float v = static_cast<float>(2.0 * in.translation_y - 1.0);
    m = layer_mat_translated(m, static_cast<float>(u * kx), static_cast<float>(v * ky));

    const float fx = static_cast<float>(1.0 / rw);
    const float fy = static_cast<float>(1.0 / rh);
    if (in.scale_mode != kvn_layer_scale_mode::pixelwise) {
        m = layer_mat_translated(m, -static_cast<float>((rw - mw) * 0.5 * fx),
                                 -static_cast<float>((rh - mh) * 0.5 * fy));
    } else {
        // Together with the half-media shift above, the media size cancels out: px 100 and sx 400
        // leave a shift of 300 pixels, the rectangle's centre.
        const float ox = static_cast<float>((in.sx - mw) * 0.5);
        const float oy = static_cast<float>((in.sy - mh) * 0.5);
        m = layer_mat_translated(m, -((static_cast<float>(in.px) + ox) * fx), -((static_cast<float>(in.py) + oy) * fy));
    }
    return m;
}

std::optional<std::array<int, 4>> kvn_parse_layer_preset(const wxString& line) {
    std::string text = line.utf8_string();
    const std::size_t slash = text.find('/');
    if (slash != std::string::npos) {
        text.erase(slash);
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    }
    std::vector<int> numbers;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        const std::string piece = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // "0, 0, x, 960, 540" still yields four numbers, because the bad piece is skipped without
        // holding its place.
        if (const auto n = layer_preset_number(piece)) numbers.push_back(*n);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (numbers.size() != 4) return std::nullopt;
    return std::array<int, 4>{numbers[0], numbers[1], numbers[2], numbers[3]};
}
