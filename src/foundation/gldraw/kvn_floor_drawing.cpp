#include "foundation/gldraw/kvn_floor_drawing.h"

#include <GL/glew.h>

#include <stdexcept>
#include <vector>

#include "foundation/gl/kvn_gl_capability_guard.h"
#include "foundation/gl/kvn_gl_dispatch.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/gldraw/kvn_checker_texture.h"
#include "foundation/gldraw/kvn_textured_quad.h"
#include "foundation/math/kvn_rect.h"
#include "foundation/math/kvn_vec3f.h"

namespace {

// One unit of the floor scale along +Y: 10 marks of two vertices each.
constexpr GLfloat floor_scale[20 * 3] = {
    -0.4f, 0.0f, 0.0f, 0.4f, 0.0f, 0.0f,  // long mark at 0
    -0.2f, 0.1f, 0.0f, 0.2f, 0.1f, 0.0f,  //
    -0.2f, 0.2f, 0.0f, 0.2f, 0.2f, 0.0f,  //
    -0.2f, 0.3f, 0.0f, 0.2f, 0.3f, 0.0f,  //
    -0.2f, 0.4f, 0.0f, 0.2f, 0.4f, 0.0f,  //
    -0.3f, 0.5f, 0.0f, 0.3f, 0.5f, 0.0f,  // middle mark at 0.5
    -0.2f, 0.6f, 0.0f, 0.2f, 0.6f, 0.0f,  //
    -0.2f, 0.7f, 0.0f, 0.2f, 0.7f, 0.0f,  //
    -0.2f, 0.8f, 0.0f, 0.2f, 0.8f, 0.0f,  //
    -0.2f, 0.9f, 0.0f, 0.2f, 0.9f, 0.0f,  //
};

constexpr kvn_color z_axis_green{0.0f, 1.0f, 0.0f, 1.0f};

// Draws the scale units at distance 1, 2, ... while half exceeds the
// distance, along +Y of the current model-view matrix.
void draw_scale_units(double half) {
    push_matrix();
    for (int distance = 1; half > distance; ++distance) {
        translate_matrix(0.0f, 1.0f, 0.0f);
        kvn_gl.DrawArrays(GL_LINES, 0, 20);
    }
    pop_matrix();
}

// Two lines per step d = -h, -h + 1, ... <= h: one parallel to Z at x = d
// and one parallel to X at z = d.
std::vector<vec3f> axis_grid_lines(double h) {
    std::vector<vec3f> points;
    for (double d = -h; d <= h; d += 1.0) {
        const float fd = static_cast<float>(d);
        const float fh = static_cast<float>(h);
        points.push_back({fd, 0.0f, fh});
        points.push_back({fd, 0.0f, -fh});
        points.push_back({fh, 0.0f, fd});
        points.push_back({-fh, 0.0f, fd});
    }
    return points;
}

}  // namespace

void draw_floor_grid(double size) {
    const double half = size * 0.5;
    const gl_capability_guard no_depth_test(GL_DEPTH_TEST, false);
    const gl_capability_guard smooth_lines(GL_LINE_SMOOTH, true);
    kvn_gl.VertexPointer(3, GL_FLOAT, 3 * sizeof(GLfloat), floor_scale);
    matrix_mode_modelview();
    push_matrix();
    for (int direction = 0; direction < 4; ++direction) {
        draw_scale_units(half);
        rotate_matrix(90.0f, 0.0f, 0.0f, 1.0f);
    }
    pop_matrix();
}

void draw_checker_floor(double width, double height) {
    const auto half_width = static_cast<float>(width / 2.0);
    const auto half_height = static_cast<float>(height / 2.0);
    const kvn_rect floor(-half_width, -half_height, half_width, half_height);
    // The 2 x 2 texture repeats: texture coordinate 1 spans two squares.
    draw_textured_rect(floor, width / 2.0, height / 2.0, media_checker_texture());
}

void draw_axis_grid(int size, const kvn_color& color) {
    if (size < 0) throw std::invalid_argument("draw_axis_grid: negative size");
    const double h = size * 0.5;
    const std::vector<vec3f> points = axis_grid_lines(h);
    kvn_gl.VertexPointer(3, GL_FLOAT, sizeof(vec3f), vec3f_data(points.front()));
    set_color(color);
    if (size % 2 != 0) {
        kvn_gl.DrawArrays(GL_LINES, 0, static_cast<GLsizei>(points.size()));
        return;
    }
    // The step d = 0 starts at vertex k = 2 * size: its two lines are the axes.
    const GLsizei k = 2 * size;
    kvn_gl.DrawArrays(GL_LINES, 0, k);
    kvn_gl.DrawArrays(GL_LINES, k + 4, k);
    kvn_gl.LineWidth(2.0f);
    set_color(z_axis_green);
    kvn_gl.DrawArrays(GL_LINES, k, 2);
    set_color(kvn_colors::dark_red);
    kvn_gl.DrawArrays(GL_LINES, k + 2, 2);
    kvn_gl.LineWidth(1.0f);
}
