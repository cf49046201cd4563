/*
 * Draws a control-point marker from client-side vertex arrays: two points on top of each other at
 * the origin, then a line loop around them. The colour is changed for the inner point only and put
 * back before the circle.
 */
#include "foundation/gldraw/kvn_point_handle.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "foundation/gl/kvn_gl_capability_guard.h"
#include "foundation/gl/kvn_gl_dispatch.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/math/kvn_color.h"

namespace {

void draw_origin_point(float size) {
    // Static because GL keeps only the address and fetches the vertex at the draw call.
    static const GLfloat origin[2] = {0.0f, 0.0f};
    kvn_gl.PointSize(size);
    kvn_gl.VertexPointer(2, GL_FLOAT, 0, origin);
    kvn_gl.DrawArrays(GL_POINTS, 0, 1);
}

std::vector<GLfloat> circle_vertices(float radius, int vertex_count) {
    std::vector<GLfloat> vertices;
    vertices.reserve(static_cast<std::size_t>(std::max(vertex_count, 0)) * 2);
    for (int i = 0; i < vertex_count; ++i) {
        // Sine goes to x and cosine to y, so the circle starts at the top and runs clockwise:
        // radius 2 with 4 vertices gives about (0, 2), (2, 0), (0, -2), (-2, 0).
        const double angle = 2.0 * std::numbers::pi * i / vertex_count;
        vertices.push_back(static_cast<GLfloat>(radius * std::sin(angle)));
        vertices.push_back(static_cast<GLfloat>(radius * std::cos(angle)));
    }
    return vertices;
}

}  // namespace

void draw_point_handle(float radius, int vertex_count) {
    // Read before the black point replaces it; the circle needs it again.
    const kvn_color color = get_current_color();
    const gl_capability_guard smooth_points(GL_POINT_SMOOTH, true);
    draw_origin_point(5.0f);
    set_color(kvn_colors::black);
    draw_origin_point(3.0f);
    set_color(color);

    // Must stay alive until the draw call below. A count of zero or less gives an empty vector,
    // and the draw count is clamped to 0 to match.
    const std::vector<GLfloat> circle = circle_vertices(radius, vertex_count);
    kvn_gl.LineWidth(3.0f);
    kvn_gl.VertexPointer(2, GL_FLOAT, 0, circle.data());
    kvn_gl.DrawArrays(GL_LINE_LOOP, 0, static_cast<GLsizei>(vertex_count > 0 ? vertex_count : 0));
    kvn_gl.LineWidth(1.0f);
}
