// kvn_svg_transform: the 2D affine transform of an SVG "transform"
// attribute, as the six numbers a b c d e f of the matrix
//   | a c e |
//   | b d f |
// Parsing understands matrix, translate, scale, rotate (with an optional
// centre), skewX and skewY, in sequence, separated by blanks or commas.
#pragma once
#include <string_view>

#include "foundation/math/kvn_polygon_triangulation.h"

class kvn_svg_transform {
public:
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, e = 0.0f, f = 0.0f;

    static kvn_svg_transform translation(float x, float y);
    static kvn_svg_transform scaling(float x, float y);

    // This transform followed by nothing else: the point is first mapped by
    // inner, then by this transform.
    kvn_svg_transform then_inner(const kvn_svg_transform& inner) const;

    kvn_point2f apply(kvn_point2f p) const;

    // Parses the attribute text into out (the identity for empty text);
    // false, leaving out unchanged, when the text is not a transform list.
    static bool parse(std::string_view text, kvn_svg_transform& out);
};
