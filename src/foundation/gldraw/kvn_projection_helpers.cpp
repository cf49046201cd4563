/*
 * Holds two independent calculations: one solves a perspective matrix for the values it was built
 * from, the other rescales the mouse position from a rectangle to the viewport's size.
 */
#include "foundation/gldraw/kvn_projection_helpers.h"

#include <cmath>
#include <stdexcept>

#include "foundation/gl/kvn_gl_mouse.h"
#include "foundation/gl/kvn_gl_state.h"

void get_perspective_parameters(float& field_of_view, float& aspect, float& near_plane, float& far_plane,
                                const float m[16]) {
    // m[5] is the cotangent of half the vertical angle and m[0] is that value divided by the
    // aspect ratio. With m[5] = 1 the angle is pi / 2.
    aspect = m[5] / m[0];
    field_of_view = static_cast<float>(2.0 * std::atan(1.0 / m[5]));
    // e is far / near: m[10] = -(f + n) / (f - n), m[14] = -2fn / (f - n).
    const double e = (static_cast<double>(m[10]) - 1.0) / (static_cast<double>(m[10]) + 1.0);
    // For near 1 and far 3, m[10] is -2 and m[14] is -3: e = -3 / -1 = 3, near = -2 * -3 / 6 = 1,
    // far = 3.
    const double near_distance = (1.0 - e) * m[14] / (2.0 * e);
    near_plane = static_cast<float>(near_distance);
    far_plane = static_cast<float>(near_distance * e);
}

void mouse_position_in_rect(std::pair<int, int>& out, const kvn_rect& rectangle) {
    const float width = rectangle.x2 - rectangle.x1;
    const float height = rectangle.y2 - rectangle.y1;
    // Tested before the divisions below; out is still unchanged when this throws.
    if (width == 0.0f || height == 0.0f) {
        throw std::invalid_argument("mouse_position_in_rect: the rectangle has no area");
    }
    const auto [mouse_x, mouse_y] = get_mouse_position_gl();
    const kvn_rect viewport = get_viewport_rect();  // x, y, width, height
    const float dx = static_cast<float>(mouse_x) - rectangle.x1;
    const float dy = static_cast<float>(mouse_y) - rectangle.y1;
    // With a rectangle from x 100 to 300, the mouse at 150 and a viewport 800 wide, this gives 50
    // / 200 * 800 = 200. Nothing is clamped, so a mouse outside the rectangle gives values below 0
    // or beyond the viewport's size.
    out.first = static_cast<int>(static_cast<double>(dx) / width * viewport.x2);
    out.second = static_cast<int>(static_cast<double>(dy) / height * viewport.y2);
}
