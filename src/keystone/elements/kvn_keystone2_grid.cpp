// The keystone editor's grid creation: a grid of warp elements that share
// the unit square of the mapping between them, with soft-edge strips along
// the sides where cells meet and black levels under the cells when asked.
#include <algorithm>

#include "foundation/report/kvn_translation.h"
#include "keystone/elements/kvn_bitmask.h"
#include "keystone/elements/kvn_keystone_element_factory.h"
#include "keystone/kvn_keystone2.h"
#include "widgets/undo/undo_suspend_scope.h"

namespace {

using grid_rect = t_kvn_keystone2element_base::rect4;

// One cell's share of one axis of the texture: k of n equal parts, widened
// over each side that has a neighbour (overlap o of the part on the low
// side, then o of the already widened range on the high side).
struct grid_span {
    float low = 0.0f;
    float high = 1.0f;
};

grid_span grid_axis_span(std::int32_t k, std::int32_t n, float o, bool softedges) {
    const float parts = static_cast<float>(n);
    grid_span span{static_cast<float>(k) / parts, static_cast<float>(k + 1) / parts};
    if (!softedges) return span;
    if (k > 0) span.low -= (span.high - span.low) * o;
    if (k < n - 1) span.high += (span.high - span.low) * o;
    return span;
}

// Where texture coordinate t falls on the cell's side of the axis, in the
// cell's own coordinates (-0.5 / n at the low end, 0.5 / n at the high end).
float grid_axis_position(const grid_span& span, std::int32_t n, float t) {
    return ((t - span.low) / (span.high - span.low) - 0.5f) / static_cast<float>(n);
}

// The cell's ends on one axis where its soft-edge strips start: the strip
// over the low side spans the texture the cell shares with its lower
// neighbour (from the cell's low end to where that neighbour's texture
// ends), the strip over the high side what it shares with the upper one,
// so that the two cells' ramps add up to one across the shared texture.
struct grid_strip_bounds {
    float low_inner = 0.0f;
    float high_inner = 0.0f;
};

grid_strip_bounds grid_axis_strips(std::int32_t k, std::int32_t n, float o) {
    const grid_span span = grid_axis_span(k, n, o, true);
    grid_strip_bounds bounds{-0.5f / static_cast<float>(n), 0.5f / static_cast<float>(n)};
    if (k > 0) bounds.low_inner = grid_axis_position(span, n, grid_axis_span(k - 1, n, o, true).high);
    if (k < n - 1) bounds.high_inner = grid_axis_position(span, n, grid_axis_span(k + 1, n, o, true).low);
    return bounds;
}

// One cell of the grid as the creation works it out.
struct grid_cell {
    float columns = 1.0f;
    float rows = 1.0f;
    // Inner edges of the strips across u and across v.
    grid_strip_bounds across_u;
    grid_strip_bounds across_v;
    // Centre of the cell in the unit square.
    double cx = 0.0, cy = 0.0;
    // The black level's rectangle: the cell without its soft-edge strips.
    grid_rect black{0.0f, 0.0f, 0.0f, 0.0f};
};

// The four sides in the order they are handled.
enum class grid_side { left, right, bottom, top };

const wxString& grid_side_name(grid_side side) {
    static const wxString names[] = {translate("Left"), translate("Right"), translate("Bottom"), translate("Top")};
    return names[static_cast<int>(side)];
}

// The strip over one side of the cell, which the cell's black level leaves
// out.
kvn_grid_part_request grid_soft_edge_for(grid_cell& cell, grid_side side) {
    const float c = cell.columns;
    const float r = cell.rows;
    kvn_grid_part_request request;
    request.pivots_per_side = 2;
    request.precision = 16;
    request.flag = 1;
    switch (side) {
        case grid_side::left:
            request.output = {-0.5f / c, -0.5f / r, cell.across_u.low_inner, 0.5f / r};
            request.texture = {1.0f, 0.0f, 0.0f, 1.0f};
            cell.black[0] = cell.across_u.low_inner;
            break;
        case grid_side::right:
            request.output = {cell.across_u.high_inner, -0.5f / r, 0.5f / c, 0.5f / r};
            request.texture = {0.0f, 0.0f, 1.0f, 1.0f};
            cell.black[2] = cell.across_u.high_inner;
            break;
        case grid_side::bottom:
            request.output = {-0.5f / c, -0.5f / r, 0.5f / c, cell.across_v.low_inner};
            request.texture = {0.0f, 1.0f, 1.0f, 0.0f};
            request.vertical = true;
            cell.black[1] = cell.across_v.low_inner;
            break;
        case grid_side::top:
            request.output = {-0.5f / c, cell.across_v.high_inner, 0.5f / c, 0.5f / r};
            request.texture = {0.0f, 0.0f, 1.0f, 1.0f};
            request.vertical = true;
            cell.black[3] = cell.across_v.high_inner;
            break;
    }
    return request;
}

}  // namespace

void kvn_keystone2::create_grid(std::int32_t columns, std::int32_t rows, bool softedges, bool blacklevels) {
    clear_elements();
    // A grid larger than the panel offers would flood the list.
    constexpr std::int32_t largest_side = 8;
    columns = std::clamp(columns, 1, largest_side);
    rows = std::clamp(rows, 1, largest_side);
    const float overlap = static_cast<float>(std::clamp(grid_overlap, 0, 20)) * 0.01f;
    std::vector<kvn_wptr<kvn_keystone2element>> black_levels;
    std::vector<kvn_wptr<kvn_keystone2element>> mains;
    std::vector<kvn_wptr<kvn_keystone2element>> soft_edges;
    for (std::int32_t column = 0; column < columns; ++column) {
        for (std::int32_t row = rows - 1; row >= 0; --row) {
            const std::int32_t number = static_cast<std::int32_t>(mains.size()) + 1;
            grid_cell cell;
            cell.columns = static_cast<float>(columns);
            cell.rows = static_cast<float>(rows);
            // The texture ranges widen for the strips even while the factory
            // makes none.
            const grid_span u = grid_axis_span(column, columns, overlap, softedges);
            const grid_span v = grid_axis_span(row, rows, overlap, softedges);
            cell.across_u = grid_axis_strips(column, columns, overlap);
            cell.across_v = grid_axis_strips(row, rows, overlap);
            cell.cx = static_cast<double>(column) / cell.columns + 0.5 / cell.columns;
            cell.cy = static_cast<double>(row) / cell.rows + 0.5 / cell.rows;
            const grid_rect main_rect{-0.5f / cell.columns, -0.5f / cell.rows, 0.5f / cell.columns, 0.5f / cell.rows};
            cell.black = main_rect;
            if (softedges) {
                std::vector<grid_side> sides;
                if (column > 0) sides.push_back(grid_side::left);
                if (column < columns - 1) sides.push_back(grid_side::right);
                if (row > 0) sides.push_back(grid_side::bottom);
                if (row < rows - 1) sides.push_back(grid_side::top);
                for (grid_side side : sides) {
                    const kvn_grid_part_request request = grid_soft_edge_for(cell, side);
                    const kvn_wptr<kvn_keystone2element> made =
                        element_factory().create_grid_part(kvn_grid_part::softedge, request);
                    kvn_keystone2element* strip = made.target();
                    if (!strip) continue;
                    strip->move_to_d({cell.cx, cell.cy});
                    strip->keystone_element_name =
                        translate("Softedge") + wxString::Format(" %d ", number) + grid_side_name(side);
                    soft_edges.push_back(made);
                }
            }
            if (blacklevels) {
                kvn_grid_part_request request;
                request.output = cell.black;
                request.texture = {0.0f, 0.0f, 1.0f, 1.0f};
                request.pivots_per_side = 2;
                request.precision = 2;
                request.flag = 1;
                const kvn_wptr<kvn_keystone2element> made =
                    element_factory().create_grid_part(kvn_grid_part::blacklevel, request);
                if (kvn_keystone2element* black = made.target()) {
                    black->move_to_d({cell.cx, cell.cy});
                    black->keystone_element_name = translate("Black Level") + wxString::Format(" %d", number);
                    black_levels.push_back(made);
                }
            }
            kvn_keystone2element& element = make_element<kvn_keystone2element>(
                *this, main_rect, grid_rect{u.low, v.low, u.high, v.high}, 2, 16, kvn_keystone2element::type_plain);
            element.move_to_d({cell.cx, cell.cy});
            element.keystone_element_name = translate("Element") + wxString::Format(" %d", number);
            mains.emplace_back(&element);
        }
    }
    for (const auto* run : {&black_levels, &mains, &soft_edges}) {
        for (const kvn_wptr<kvn_keystone2element>& element : *run) append_element(element);
    }
    rebuild_output_proxies();
    if (element_list.size() == 1) element_list.front().target()->set_edit_mode(1);
    bitmask().fit_to_render_size();
}

void kvn_keystone2::create_grid_with_undo(std::int32_t columns, std::int32_t rows, bool softedges, bool blacklevels) {
    {
        const undo_suspend_scope suspended;
        create_grid(columns, rows, softedges, blacklevels);
    }
    store_undo_state(0);
}
