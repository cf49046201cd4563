// kvn_keystone2element: the warp mesh and the evaluator overlay of the
// editor views, through the element's kvn_keystone2_warp_surface.
#include <cfloat>

#include "foundation/gl/kvn_gl_capability_guard.h"
#include "foundation/gl/kvn_gl_state.h"
#include "keystone/elements/kvn_keystone2element.h"
#include "keystone/elements/kvn_keystone2pivot.h"
#include "keystone/elements/kvn_uvpivot.h"

// The grid is copied afresh from the pivots on each call. Points keep the order of the pivots
// list, row after row, which draw_border relies on when it picks edges by index. The x and y
// copied here are relative to the element, because a pivot adds the element's position only in
// get_output_position.
kvn_warp_grid kvn_keystone2element::get_warp_grid() const {
    kvn_warp_grid grid;
    grid.pivots_per_side = inumpivots;
    grid.precision = iprecision;
    grid.uv_offset_x = uv_pivot->get_x();
    grid.uv_offset_y = uv_pivot->get_y();
    grid.helper_spans_grid = has_helper_image() && !use_element_uv;
    grid.points.reserve(pivots.size());
    for (const auto& reference : pivots) {
        const kvn_keystone2pivot* pivot = reference.target();
        if (pivot == nullptr) {
            grid.points.clear();  // no mesh rather than a hole
            break;
        }
        kvn_warp_control_point point;
        point.x = pivot->get_x();
        point.y = pivot->get_y();
        // Two different texture pairs are copied: uv_x and uv_y are where the pivot's UV handle
        // stands, while u and v are the pair kept by set_uv. draw_border in texture space follows
        // the handle.
        std::tie(point.uv_x, point.uv_y) = pivot->get_base_position();
        std::tie(point.u, point.v) = pivot->get_uv();
        const kvn_color& colour = pivot->get_color();
        point.r = colour.r;
        point.g = colour.g;
        point.b = colour.b;
        point.a = colour.a;
        grid.points.push_back(point);
    }
    return grid;
}

void kvn_keystone2element::rebuild_mesh_buffers() {
    const kvn_warp_grid grid = get_warp_grid();
    const kvn_warp_bounds output = kvn_keystone2_warp_surface::output_bounds(grid);
    const kvn_warp_bounds texture = kvn_keystone2_warp_surface::texture_bounds(grid);
    // Both bounding boxes come from the same grid as the buffers, so the output box and the UV
    // pivot's box change together with the mesh.
    set_bbox(kvn_rect(output.x1, output.y1, output.x2, output.y2));
    uv_pivot->set_bbox(kvn_rect(texture.x1, texture.y1, texture.x2, texture.y2));
    mesh_dirty = false;
    warp_surface.rebuild_mesh_buffers(grid);
}

// The element's position is handed over at draw time and is not part of the grid, whose points are
// relative to it.
void kvn_keystone2element::draw_mesh_buffers() { warp_surface.draw_mesh_buffers(get_x(), get_y()); }

void kvn_keystone2element::draw_mesh() {
    if (mesh_dirty) rebuild_mesh_buffers();
    draw_mesh_buffers();
}

void kvn_keystone2element::setup_evaluators(bool opacity_alpha, bool texture_space) {
    // Opacity reaches the evaluators only for the plain and bitmask types; for other types the
    // request is dropped.
    const bool with_opacity = opacity_alpha && (type == type_plain || type == type_bitmask);
    kvn_keystone2_warp_surface::setup_evaluators(get_warp_grid(), with_opacity, fopacity, texture_space);
}

void kvn_keystone2element::draw_grid_fill() { kvn_keystone2_warp_surface::draw_grid_fill(iprecision); }

void kvn_keystone2element::draw_grid_lines() {
    kvn_keystone2_warp_surface::draw_grid_lines(iprecision, construction_mode, type);
}

void kvn_keystone2element::draw_border(bool texture_space) {
    const kvn_warp_grid grid = get_warp_grid();
    if (!grid.is_valid()) return;
    const int n = grid.pivots_per_side;
    std::vector<float> points;
    points.reserve(grid.points.size() * 3);
    for (const auto& point : grid.points) {
        points.push_back(static_cast<float>(texture_space ? point.uv_x : point.x));
        points.push_back(static_cast<float>(texture_space ? point.uv_y : point.y));
        points.push_back(0.0f);
    }
    set_draw_colour();
    const gl_capability_guard smooth(GL_LINE_SMOOTH, true);
    const gl_capability_guard curve_map(GL_MAP1_VERTEX_3, true);
    // Copies the list from the given pivot to the end, three floats per pivot. The copy ends where
    // the list ends, so draw_curve can check its length against the stride.
    const auto from = [&points](int pivot) {
        return std::vector<float>(points.begin() + static_cast<std::ptrdiff_t>(pivot) * 3, points.end());
    };
    // The four edges of an n by n grid. With n = 3 the first row is pivots 0, 1, 2 and the last
    // row 6, 7, 8, each 3 floats apart; the first column is 0, 3, 6 and the last 2, 5, 8, each 9
    // floats apart.
    draw_curve(points, 3);
    draw_curve(from(n * (n - 1)), 3);
    draw_curve(points, 3 * n);
    draw_curve(from(n - 1), 3 * n);
}

void kvn_keystone2element::draw_curve(const std::vector<float>& points, int stride) {
    const int n = inumpivots;
    // The curve's last point must lie inside the list.
    if (n < 2 || points.size() < static_cast<std::size_t>(stride * (n - 1) + 3)) return;
    kvn_keystone2_warp_surface::draw_curve(points.data(), stride, n, iprecision);
}

void kvn_keystone2element::set_draw_colour() {
    set_color(kvn_keystone2_warp_surface::outline_colour(kvn_pivot::is_selected(this)));
}
