/*
 * Does rectangle arithmetic directly on the four corner coordinates. The point tests accept
 * corners in either order, while unite, intersection and overlaps take x1, y1 as the low corner.
 * Resizing does not stop at zero size, so a rectangle can become inverted; collapse_inverted
 * brings it back to a line or point. Drawing hands the corners to GL as they stand.
 */
#include "foundation/math/kvn_rect.h"

#include <GL/glew.h>

#include <algorithm>

#include "foundation/gl/kvn_gl_dispatch.h"
#include "foundation/math/kvn_float_compare.h"

namespace {

bool between(float value, float a, float b) { return (a <= value && value <= b) || (b <= value && value <= a); }

}  // namespace

std::pair<double, double> kvn_rect::center() const { return {(x1 + x2) * 0.5, (y1 + y2) * 0.5}; }

void kvn_rect::multiply(const kvn_rect& o) {
    x1 *= o.x1;
    y1 *= o.y1;
    x2 *= o.x2;
    y2 *= o.y2;
}

bool kvn_rect::contains(int x, int y) const { return contains_point(static_cast<float>(x), static_cast<float>(y)); }

bool kvn_rect::contains_point(float x, float y) const { return between(x, x1, x2) && between(y, y1, y2); }

bool kvn_rect::is_inside(const kvn_rect& o) const { return o.contains_point(x1, y1) && o.contains_point(x2, y2); }

kvn_rect& kvn_rect::unite(const kvn_rect& o) {
    // An all-zero rectangle is not neutral here: uniting with it pulls the origin into the result.
    x1 = std::min(x1, o.x1);
    y1 = std::min(y1, o.y1);
    x2 = std::max(x2, o.x2);
    y2 = std::max(y2, o.y2);
    return *this;
}

kvn_rect kvn_rect::united(const kvn_rect& o) const {
    kvn_rect result = *this;
    return result.unite(o);
}

void kvn_rect::include_point(double x, double y) {
    const auto fx = static_cast<float>(x);
    const auto fy = static_cast<float>(y);
    x1 = std::min(x1, fx);
    x2 = std::max(x2, fx);
    y1 = std::min(y1, fy);
    y2 = std::max(y2, fy);
}

bool kvn_rect::equals(const kvn_rect& o) const {
    return float_equals(x1, o.x1) && float_equals(y1, o.y1) && float_equals(x2, o.x2) && float_equals(y2, o.y2);
}

kvn_rect kvn_rect::intersection(const kvn_rect& o) const {
    // Without this test, rectangles that lie apart would give an inverted rectangle from the max
    // and min below.
    if (!overlaps(o)) {
        return kvn_rect();
    }
    return kvn_rect(std::max(x1, o.x1), std::max(y1, o.y1), std::min(x2, o.x2), std::min(y2, o.y2));
}

bool kvn_rect::overlaps(const kvn_rect& o) const { return !(x1 > o.x2 || o.x1 > x2 || y1 > o.y2 || o.y1 > y2); }

void kvn_rect::grow(float d) { inset(-d); }

void kvn_rect::inset(float d) { inset_xy(d, d); }

void kvn_rect::inset_xy(float dx, float dy) {
    // Nothing limits the inset: taking 6 from each side of a width of 10 leaves a width of -2.
    x1 += dx;
    x2 -= dx;
    y1 += dy;
    y2 -= dy;
}

void kvn_rect::fit_aspect(const kvn_rect& o) {
    const float w = width();
    const float h = height();
    if (float_equals(w, 0.0f) || float_equals(h, 0.0f)) {
        return;
    }
    float new_width = o.x2 - o.x1;
    // Tries o's full width first and shrinks both sides only if the height is too large. A 100 by
    // 200 rectangle fitted to 100 by 100 starts as 100 by 200, shrinks by 0.5 and ends as 50 by
    // 100.
    float new_height = new_width / (w / h);
    const float shrink = (o.y2 - o.y1) / new_height;
    if (shrink < 1.0f) {
        new_width *= shrink;
        new_height *= shrink;
    }
    x2 = x1 + new_width;
    y2 = y1 + new_height;
}

bool kvn_rect::is_empty() const { return float_equals(width(), 0.0f) && float_equals(height(), 0.0f); }

void kvn_rect::move_to_origin() {
    // The smaller value is subtracted from both corners, so an inverted rectangle stays inverted:
    // x1 = 10, x2 = 4 becomes 6 and 0.
    const float min_x = std::min(x1, x2);
    const float min_y = std::min(y1, y2);
    x1 -= min_x;
    x2 -= min_x;
    y1 -= min_y;
    y2 -= min_y;
}

// x2 and y2 of the result hold a size, not a corner, so its width() and height() have no meaning.
kvn_rect kvn_rect::to_origin_size() const { return kvn_rect(x1, y1, width(), height()); }

void kvn_rect::collapse_inverted() {
    if (width() < 0.0f) {
        x1 = x2 = (x1 + x2) * 0.5f;
    }
    if (height() < 0.0f) {
        y1 = y2 = (y1 + y2) * 0.5f;
    }
}

void kvn_rect::shift_by_half_size() { shift_by_half_size_to(0.0f, 0.0f); }

void kvn_rect::shift_by_half_size_to(float x, float y) {
    // Both halves are read before any coordinate changes, as width() and height() follow the
    // corners. A rectangle (0, 0, 10, 4) sent to (20, 20) becomes (15, 18, 25, 22).
    const float half_width = width() * 0.5f;
    const float half_height = height() * 0.5f;
    x1 = x1 - half_width + x;
    x2 = x2 - half_width + x;
    y1 = y1 - half_height + y;
    y2 = y2 - half_height + y;
}

void kvn_rect::draw_filled() const { draw(GL_TRIANGLE_FAN); }

void kvn_rect::draw_outline() const { draw(GL_LINE_LOOP); }

void kvn_rect::draw(unsigned int gl_primitive_mode) const {
    // The corners run round the perimeter, which both the fan and the line loop need.
    const GLfloat corners[8] = {x1, y1, x1, y2, x2, y2, x2, y1};
    kvn_gl.VertexPointer(2, GL_FLOAT, 0, corners);
    kvn_gl.DrawArrays(gl_primitive_mode, 0, 4);
}
