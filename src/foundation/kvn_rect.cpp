/*
 * Rectangle arithmetic on two float corners, plus drawing the outline. contains accepts the
 * corners in either order, while unite and intersection rely on x1 <= x2 and y1 <= y2.
 */
#include "foundation/kvn_rect.h"

#include <GL/glew.h>

#include <algorithm>

#include "foundation/kvn_float_compare.h"
#include "foundation/kvn_gl_dispatch.h"

namespace {

bool between(float value, float a, float b) {
    return (a <= value && value <= b) || (b <= value && value <= a);
}

}  // namespace

bool kvn_rect::contains(int x, int y) const {
    return between(static_cast<float>(x), x1, x2) && between(static_cast<float>(y), y1, y2);
}

kvn_rect& kvn_rect::unite(const kvn_rect& o) {
    x1 = std::min(x1, o.x1);
    y1 = std::min(y1, o.y1);
    x2 = std::max(x2, o.x2);
    y2 = std::max(y2, o.y2);
    return *this;
}

bool kvn_rect::equals(const kvn_rect& o) const {
    return float_equals(x1, o.x1) && float_equals(y1, o.y1) && float_equals(x2, o.x2) &&
           float_equals(y2, o.y2);
}

kvn_rect kvn_rect::intersection(const kvn_rect& o) const {
    // The comparisons are strict, so rectangles that just touch give one of zero width or height
    // at the shared edge, not the default rectangle.
    const bool apart = x1 > o.x2 || x2 < o.x1 || y1 > o.y2 || y2 < o.y1;
    if (apart) {
        return kvn_rect();
    }
    return kvn_rect(std::max(x1, o.x1), std::max(y1, o.y1), std::min(x2, o.x2), std::min(y2, o.y2));
}

void kvn_rect::fit_aspect(const kvn_rect& o) {
    const float width = x2 - x1;
    const float height = y2 - y1;
    // A flat rectangle has no usable ratio and would lead to a division by zero, so it stays as it
    // is.
    if (float_equals(width, 0.0f) || float_equals(height, 0.0f)) {
        return;
    }
    float new_width = o.x2 - o.x1;
    float new_height = new_width / (width / height);
    // Fitting 4 x 2 into 100 x 40 first gives 100 x 50; shrink is 0.8, and the result is 80 x 40.
    // The corner x1, y1 stays, as o supplies just a size.
    const float shrink = (o.y2 - o.y1) / new_height;
    if (shrink < 1.0f) {
        new_width *= shrink;
        new_height *= shrink;
    }
    x2 = x1 + new_width;
    y2 = y1 + new_height;
}

void kvn_rect::draw_outline() const {
    // The corners run round the edge, so the line loop closes the outline without a diagonal.
    const GLfloat corners[8] = {x1, y1, x1, y2, x2, y2, x2, y1};
    kvn_gl.VertexPointer(2, GL_FLOAT, 0, corners);
    kvn_gl.DrawArrays(GL_LINE_LOOP, 0, 4);
}
