/*
 * Builds a single affine matrix from a list of transform functions. Parsing scans a name and its
 * bracketed numbers, turns them into a matrix of their own, and multiplies that onto the result so
 * far. The result reaches the caller only after the whole list was read.
 */
#include "keystone/models/kvn_svg_transform.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "keystone/models/kvn_svg_numbers.h"

namespace {

constexpr float svg_transform_degrees = std::numbers::pi_v<float> / 180.0f;

// The transform of one function with its arguments; false when the name or
// the number of arguments is wrong.
bool svg_transform_function(std::string_view name, const std::vector<float>& v, kvn_svg_transform& t) {
    const std::size_t n = v.size();
    if (name == "matrix" && n == 6) {
        t = {v[0], v[1], v[2], v[3], v[4], v[5]};
    } else if (name == "translate" && (n == 1 || n == 2)) {
        // A missing y shift is 0, whereas a missing y scale repeats x: scale(2) doubles both
        // directions.
        t = kvn_svg_transform::translation(v[0], n == 2 ? v[1] : 0.0f);
    } else if (name == "scale" && (n == 1 || n == 2)) {
        t = kvn_svg_transform::scaling(v[0], n == 2 ? v[1] : v[0]);
    } else if (name == "rotate" && (n == 1 || n == 3)) {
        const float r = v[0] * svg_transform_degrees;
        // The values go column by column, so 90 degrees takes (1, 0) to (0, 1).
        const kvn_svg_transform rotation{std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0.0f, 0.0f};
        t = rotation;
        if (n == 3) {
            // The rightmost step acts first: the centre moves to the origin, the rotation is
            // applied, and the centre moves back. With rotate(90 10 0), (11, 0) lands on (10, 1)
            // and (10, 0) stays put.
            t = kvn_svg_transform::translation(v[1], v[2])
                    .then_inner(rotation)
                    .then_inner(kvn_svg_transform::translation(-v[1], -v[2]));
        }
    } else if (name == "skewX" && n == 1) {
        t = {1.0f, 0.0f, std::tan(v[0] * svg_transform_degrees), 1.0f, 0.0f, 0.0f};
    } else if (name == "skewY" && n == 1) {
        t = {1.0f, std::tan(v[0] * svg_transform_degrees), 0.0f, 1.0f, 0.0f, 0.0f};
    } else {
        return false;
    }
    return true;
}

}  // namespace

kvn_svg_transform kvn_svg_transform::translation(float x, float y) { return {1.0f, 0.0f, 0.0f, 1.0f, x, y}; }

kvn_svg_transform kvn_svg_transform::scaling(float x, float y) { return {x, 0.0f, 0.0f, y, 0.0f, 0.0f}; }

kvn_svg_transform kvn_svg_transform::then_inner(const kvn_svg_transform& m) const {
    // The matrix product with m on the right, so swapping the two operands gives a different
    // transform.
    return {a * m.a + c * m.b, b * m.a + d * m.b,     a * m.c + c * m.d,
            b * m.c + d * m.d, a * m.e + c * m.f + e, b * m.e + d * m.f + f};
}

kvn_point2f kvn_svg_transform::apply(kvn_point2f p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }

bool kvn_svg_transform::parse(std::string_view text, kvn_svg_transform& out) {
    kvn_svg_transform result;
    kvn_svg_numbers scan(text);
    while (true) {
        scan.skip_separators();
        if (scan.at_end()) break;
        const std::string_view name = scan.word();
        scan.skip_separators();
        // A bracket without a name and a name without a bracket both refuse the whole list.
        if (name.empty() || !scan.take('(')) return false;
        std::vector<float> values;
        float value = 0.0f;
        while (scan.number(value)) values.push_back(value);
        scan.skip_separators();
        kvn_svg_transform step;
        if (!scan.take(')') || !svg_transform_function(name, values, step)) return false;
        // Later functions act on the point earlier: "translate(10 0) scale(2)" takes (1, 0) to (2,
        // 0) and then to (12, 0).
        result = result.then_inner(step);
    }
    out = result;
    return true;
}
