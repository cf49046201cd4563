/*
 * Computes the frustum's corners on the CPU and draws them through small index tables, so edges
 * and faces share one vertex array. draw_view_frustum sets the vertex pointer once, then draws the
 * edges and, if any face is wanted, the fills over them.
 */
#include "foundation/gldraw/kvn_view_frustum.h"

#include <GL/glew.h>

#include <cmath>

#include "foundation/gl/kvn_gl_dispatch.h"
#include "foundation/gl/kvn_gl_state.h"

namespace {

// Eight places, as the frustum has always been drawn with.
constexpr double frustum_radians_per_degree = 0.01745329;

// Index 0 is the apex; 1-4 the near face, 5-8 the far face, each going
// (+x, +y), (-x, +y), (-x, -y), (+x, -y).
struct frustum_vertices {
    GLfloat values[9 * 3];

    // For 90 degrees, aspect 2, near 1 and far 10, t is about 1: the near face reaches x 2 and y 1
    // at z -1, the far face x 20 and y 10 at z -10. The zeroed array leaves vertex 0 at the
    // origin.
    frustum_vertices(float field_of_view, float aspect, float near_distance, float far_distance) : values{} {
        const float half_angle = field_of_view / 2.0f;
        const float t = std::tan(static_cast<float>(half_angle * frustum_radians_per_degree));
        const float near_h = t * near_distance;
        const float far_h = t * far_distance;
        set_face(1, near_h * aspect, near_h, -near_distance);
        set_face(5, far_h * aspect, far_h, -far_distance);
    }

    void set_face(int first, float w, float h, float z) {
        const float corners[4][2] = {{w, h}, {-w, h}, {-w, -h}, {w, -h}};
        for (int i = 0; i < 4; ++i) {
            // Three floats per vertex: the far face's first corner, vertex 5, starts at
            // values[15].
            GLfloat* v = values + (first + i) * 3;
            v[0] = corners[i][0];
            v[1] = corners[i][1];
            v[2] = z;
        }
    }
};

// Not in the GL state layer's table: element drawing is used here only.
void draw_indexed(GLenum mode, const GLubyte* indices, GLsizei count) {
    // The indices are read from memory, which requires that no element array buffer is bound.
    glDrawElements(mode, count, GL_UNSIGNED_BYTE, indices);
}

// Both faces list their corners in the same order, so near corner k joins far corner k + 4.
constexpr GLubyte side_edges[] = {1, 5, 2, 6, 3, 7, 4, 8};
constexpr GLubyte far_face[] = {5, 6, 7, 8};
constexpr GLubyte near_face[] = {1, 2, 3, 4};
// Top, right, left and bottom. The faces do not all wind the same way, so back-face culling would
// hide some that should show.
constexpr GLubyte sides[4][4] = {{1, 2, 6, 5}, {1, 5, 8, 4}, {2, 6, 7, 3}, {3, 7, 8, 4}};

void draw_edges() {
    // Eight indices make 4 separate lines; the two loops add 4 edges each, 12 in all.
    draw_indexed(GL_LINES, side_edges, 8);
    draw_indexed(GL_LINE_LOOP, far_face, 4);
    draw_indexed(GL_LINE_LOOP, near_face, 4);
}

void fill_faces(bool fill_far, bool fill_near, bool fill_sides) {
    if (fill_far) draw_indexed(GL_TRIANGLE_FAN, far_face, 4);
    if (fill_near) draw_indexed(GL_TRIANGLE_FAN, near_face, 4);
    if (fill_sides) {
        for (const auto& side : sides) draw_indexed(GL_TRIANGLE_FAN, side, 4);
    }
}

}  // namespace

void draw_view_frustum(float field_of_view, float aspect, float near_distance, float far_distance,
                       const kvn_color& line_color, const kvn_color& fill_color, bool fill_far, bool fill_near,
                       bool fill_sides) {
    // Has to outlive every draw below, since GL keeps only the address of its values.
    const frustum_vertices vertices(field_of_view, aspect, near_distance, far_distance);
    kvn_gl.VertexPointer(3, GL_FLOAT, 3 * sizeof(GLfloat), vertices.values);
    set_color(line_color);
    draw_edges();
    // Without any fill, the current colour stays the line colour.
    if (fill_far || fill_near || fill_sides) {
        set_color(fill_color);
        fill_faces(fill_far, fill_near, fill_sides);
    }
}
