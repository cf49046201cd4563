/*
 * Holds the frame's rectangle list and the projection snapshot in function-local statics, built on
 * first use. Points are projected through the snapshot and not through the live GL state, so
 * refresh_projection_snapshot() has to run after a viewport or projection change and before
 * project_to_window().
 */
#include "widgets/kvn_screen_rects.h"

#include <GL/glew.h>

#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_state.h"

namespace {

std::vector<t_screen_rect_entry>& rect_list() {
    static std::vector<t_screen_rect_entry> list;
    return list;
}

kvn_projection_snapshot& snapshot() {
    static kvn_projection_snapshot value{{0, 0, 0, 0}, mat4_identity()};
    return value;
}

// m x (x, y, z, w), column-major.
std::array<double, 4> transform(const kvn_mat4& m, const std::array<double, 4>& v) {
    std::array<double, 4> out{};
    for (int row = 0; row < 4; ++row) {
        // Element (row, column) sits at m[column * 4 + row], so m[12] to m[14] hold a translation.
        out[row] = m[row] * v[0] + m[4 + row] * v[1] + m[8 + row] * v[2] + m[12 + row] * v[3];
    }
    return out;
}

}  // namespace

// clear() keeps the vector's capacity, so room reserved once serves the following frames too.
void reset_screen_rects() { rect_list().clear(); }

void add_screen_rect(const t_screen_rect_entry& entry) { rect_list().push_back(entry); }

const std::vector<t_screen_rect_entry>& screen_rects() { return rect_list(); }

void reserve_screen_rects(std::size_t count) { rect_list().reserve(count); }

void refresh_projection_snapshot() {
    const kvn_gl_area viewport = get_viewport();
    snapshot().viewport = {static_cast<int>(viewport.x), static_cast<int>(viewport.y), static_cast<int>(viewport.width),
                           static_cast<int>(viewport.height)};
    snapshot().projection = get_matrix_copy(GL_PROJECTION_MATRIX);
}

const kvn_projection_snapshot& projection_snapshot() { return snapshot(); }

std::array<double, 3> project_to_window(const kvn_mat4& modelview, double x, double y, double z) {
    const auto& s = snapshot();
    const auto clip = transform(s.projection, transform(modelview, {x, y, z, 1.0}));
    const double w = clip[3];
    const double ndc_x = clip[0] / w;
    const double ndc_y = clip[1] / w;
    const double ndc_z = clip[2] / w;
    // With a viewport starting at x 100 and 800 wide, ndc_x -1 gives 100, 0 gives 500 and 1 gives
    // 900.
    return {s.viewport[0] + (ndc_x * 0.5 + 0.5) * s.viewport[2], s.viewport[1] + (ndc_y * 0.5 + 0.5) * s.viewport[3],
            ndc_z * 0.5 + 0.5};
}
