/*
 * Draws a warp grid as stacked layers, each moved a small step along z from the one before. Both
 * public drawing methods check the grid, push the model-view matrix, draw the surface inside a
 * block of capability guards, add the border and pop the matrix. The border helper moves the
 * matrix without restoring it, so it relies on its caller's push and pop.
 */
#include "keystone/kvn_keystone2_view_draw.h"

#include <GL/glew.h>

#include "foundation/gl/kvn_gl_capability_guard.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_state.h"
#include "keystone/kvn_keystone2_warp_surface.h"

namespace {

constexpr float view_step = 0.0001f;
constexpr float view_grey = 0.55f;

// Loads the grid with the surface alpha of params (or the pivots' own).
void view_setup_evaluators(const kvn_warp_grid& grid, const kvn_keystone2_view_params& params, bool texture_space) {
    // The sign carries the choice: type 0 with opacity 0.2 passes true and 0.2, type 5 passes
    // false and -1. Opacity 0 still counts as an override.
    const float alpha = kvn_keystone2_view_draw::surface_alpha(params.type, params.opacity);
    kvn_keystone2_warp_surface::setup_evaluators(grid, alpha >= 0.0f, alpha, texture_space);
}

void view_draw_border(const kvn_warp_grid& grid, const kvn_keystone2_view_params& params, bool texture_space) {
    // The callers' guards have ended by now, so the vertex map is enabled again for the border.
    const gl_capability_guard vertex_map(GL_MAP2_VERTEX_3, true);
    translate_matrix(0.0f, 0.0f, view_step);
    set_color(params.outline);
    kvn_keystone2_warp_surface::draw_border(grid, texture_space);
}

}  // namespace

kvn_color kvn_keystone2_view_draw::outline_colour(bool selected) {
    if (selected) return kvn_color{1.0f, 0.6313725709915161f, 0.0f, 1.0f};
    return kvn_color{view_grey, view_grey, view_grey, 1.0f};
}

float kvn_keystone2_view_draw::surface_alpha(int type, float opacity) {
    return type == 0 || type == 1 ? opacity : -1.0f;
}

void kvn_keystone2_view_draw::draw_mapping_surface(const kvn_warp_grid& grid, const kvn_keystone2_view_params& params) {
    // Leaves before the push, so the matrix stack stays balanced.
    if (!grid.is_valid()) return;
    matrix_mode_modelview();
    push_matrix();
    {
        // The block ends the texture and normal guards before the lines are drawn, so those
        // capabilities are back at their earlier state by then.
        const gl_capability_guard vertex_map(GL_MAP2_VERTEX_3, true);
        const gl_capability_guard normals(GL_AUTO_NORMAL, true);
        const gl_capability_guard texture_map(GL_MAP2_TEXTURE_COORD_2, true);
        const gl_capability_guard textured(GL_TEXTURE_2D, true);
        view_setup_evaluators(grid, params, false);
        kvn_keystone2_warp_surface::draw_grid_fill(grid.precision);
    }
    {
        const gl_capability_guard vertex_map(GL_MAP2_VERTEX_3, true);
        // Steps add up within the push: the lines lie at 0.0001 and the border at 0.0002.
        translate_matrix(0.0f, 0.0f, view_step);
        kvn_keystone2_warp_surface::draw_grid_lines(grid.precision, params.edit_mode, params.type);
    }
    view_draw_border(grid, params, false);
    pop_matrix();
}

void kvn_keystone2_view_draw::draw_uv_surface(const kvn_warp_grid& grid, const kvn_keystone2_view_params& params) {
    if (!grid.is_valid()) return;
    matrix_mode_modelview();
    push_matrix();
    translate_matrix(0.0f, 0.0f, view_step);
    {
        const gl_capability_guard vertex_map(GL_MAP2_VERTEX_3, true);
        const gl_capability_guard normals(GL_AUTO_NORMAL, true);
        const gl_capability_guard texture_map(GL_MAP2_TEXTURE_COORD_2, true);
        view_setup_evaluators(grid, params, true);
        set_color(kvn_color{1.0f, 0.0f, 0.0f, 0.4f});
        // Evaluates grid steps 0 to precision both ways, so a precision of 10 gives 10 by 10
        // cells.
        glEvalMesh2(GL_FILL, 0, grid.precision, 0, grid.precision);
    }
    view_draw_border(grid, params, true);
    pop_matrix();
}
