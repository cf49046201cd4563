// The keystone editor's grid creation: a grid of warp elements that share
// the unit square of the mapping between them, with soft-edge strips along
// the sides where cells meet and black levels under the cells when asked.
#include <algorithm>

#include "foundation/report/kvn_translation.h"
#include "keystone/kvn_bitmask.h"
#include "keystone/kvn_keystone2.h"
#include "keystone/kvn_keystone_element_factory.h"
#include "widgets/undo_suspend_scope.h"

namespace {

using grid_rect = t_kvn_keystone2element_base::rect4;

// One cell of the grid as the creation works it out.
struct grid_cell {
    // Counts are floats so that the divisions by them stay fractional; overlap is a fraction of
    // the cell's size, such as 0.1.
    float columns = 1.0f;
    float rows = 1.0f;
    float overlap = 0.0f;
    // Texture range, widened by the soft edges.
    float u1 = 0.0f, u2 = 0.0f, v1 = 0.0f, v2 = 0.0f;
    // Centre of the cell in the unit square.
    double cx = 0.0, cy = 0.0;
    // The black level's rectangle: the cell without its soft-edge strips.
    grid_rect black{0.0f, 0.0f, 0.0f, 0.0f};
};

// The four sides in the order they are handled.
enum class grid_side { left, right, bottom, top };

const wxString& grid_side_name(grid_side side) {
    // The names are indexed by the enum's value, so their order must match grid_side. They are
    // translated once, at the first call, and keep that language afterwards.
    static const wxString names[] = {translate("Left"), translate("Right"), translate("Bottom"), translate("Top")};
    return names[static_cast<int>(side)];
}

// Widens the cell's texture range over one side and shrinks its black level
// off the strip; returns the strip's request.
kvn_grid_part_request grid_soft_edge_for(grid_cell& cell, grid_side side) {
    // Strip rectangles are relative to the cell's centre and ordered left, bottom, right, top.
    // With 2 columns and an overlap of 0.1, the left strip runs from -0.25 to -0.2, a tenth of the
    // cell's width of 0.5.
    const float c = cell.columns;
    const float r = cell.rows;
    const float o = cell.overlap;
    kvn_grid_part_request request;
    request.pivots_per_side = 2;
    request.precision = 16;
    request.flag = 1;
    switch (side) {
        case grid_side::left:
            cell.u1 -= (cell.u2 - cell.u1) * o;
            request.output = {-0.5f / c, -0.5f / r, (o - 0.5f) / c, 0.5f / r};
            // Swapped horizontally so that the texture coordinate is 1 at the cell's outer edge
            // and 0 towards its centre, as on the right side. The bottom strip swaps its vertical
            // range for the same reason.
            request.texture = {1.0f, 0.0f, 0.0f, 1.0f};
            cell.black[0] = (o - 0.5f) / c;
            break;
        case grid_side::right:
            cell.u2 += (cell.u2 - cell.u1) * o;
            request.output = {(0.5f - o) / c, -0.5f / r, 0.5f / c, 0.5f / r};
            request.texture = {0.0f, 0.0f, 1.0f, 1.0f};
            cell.black[2] = (0.5f - o) / c;
            break;
        case grid_side::bottom:
            cell.v1 -= (cell.v2 - cell.v1) * o;
            request.output = {-0.5f / c, -0.5f / r, 0.5f / c, (o - 0.5f) / r};
            request.texture = {0.0f, 1.0f, 1.0f, 0.0f};
            request.vertical = true;
            cell.black[1] = (o - 0.5f) / r;
            break;
        case grid_side::top:
            cell.v2 += (cell.v2 - cell.v1) * o;
            request.output = {-0.5f / c, (0.5f - o) / r, 0.5f / c, 0.5f / r};
            request.texture = {0.0f, 0.0f, 1.0f, 1.0f};
            request.vertical = true;
            cell.black[3] = (0.5f - o) / r;
            break;
    }
    return request;
}

}  // namespace

void kvn_keystone2::create_grid(std::int32_t columns, std::int32_t rows, bool softedges, bool blacklevels) {
    clear_elements();
    // A grid larger than the panel offers would flood the list.
    constexpr std::int32_t largest_side = 8;
    // Clamping comes before any division by the counts, so zero or negative input gives a grid of
    // one column or row.
    columns = std::clamp(columns, 1, largest_side);
    rows = std::clamp(rows, 1, largest_side);
    // The overlap is a percentage held to 0 to 20, giving at most 0.2. Even with strips on
    // opposite sides, the black level keeps at least 0.6 of the cell's extent.
    const float overlap = static_cast<float>(std::clamp(grid_overlap, 0, 20)) * 0.01f;
    std::vector<kvn_wptr<kvn_keystone2element>> black_levels;
    std::vector<kvn_wptr<kvn_keystone2element>> mains;
    std::vector<kvn_wptr<kvn_keystone2element>> soft_edges;
    for (std::int32_t column = 0; column < columns; ++column) {
        // Cells run column by column, each from the top row down. In a 2 by 2 grid, number 1 is
        // the top left cell, 2 the bottom left and 3 the top right.
        for (std::int32_t row = rows - 1; row >= 0; --row) {
            // Taken from the cells made so far, so a cell's strips and black level carry its
            // number, and a strip that could not be made leaves no gap in the numbering.
            const std::int32_t number = static_cast<std::int32_t>(mains.size()) + 1;
            grid_cell cell;
            cell.columns = static_cast<float>(columns);
            cell.rows = static_cast<float>(rows);
            cell.overlap = overlap;
            cell.u1 = static_cast<float>(column) / cell.columns;
            cell.u2 = static_cast<float>(column + 1) / cell.columns;
            cell.v1 = static_cast<float>(row) / cell.rows;
            cell.v2 = static_cast<float>(row + 1) / cell.rows;
            // The centre must be worked out before the soft edges widen u1 and v1, or the cell
            // would shift. For column 1 of 2 it is 0.5 + 0.25 = 0.75.
            cell.cx = cell.u1 + 0.5 / cell.columns;
            cell.cy = cell.v1 + 0.5 / cell.rows;
            const grid_rect main_rect{-0.5f / cell.columns, -0.5f / cell.rows, 0.5f / cell.columns, 0.5f / cell.rows};
            cell.black = main_rect;
            if (softedges) {
                std::vector<grid_side> sides;
                // Only sides with a neighbouring cell get a strip, so the outer border of the grid
                // stays hard and a 1 by 1 grid has none.
                if (column > 0) sides.push_back(grid_side::left);
                if (column < columns - 1) sides.push_back(grid_side::right);
                if (row > 0) sides.push_back(grid_side::bottom);
                if (row < rows - 1) sides.push_back(grid_side::top);
                for (grid_side side : sides) {
                    // This call also changes the cell: its texture range and black rectangle are
                    // adjusted even if the strip itself then cannot be created.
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
            // Has to follow the soft edges, which trim cell.black; without them it is still the
            // full cell rectangle.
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
            // Made after the soft edges because it uses the widened texture range. With 2 columns
            // and an overlap of 0.1, the cells take 0 to 0.55 and 0.45 to 1, so both show the band
            // from 0.45 to 0.55.
            kvn_keystone2element& element =
                make_element<kvn_keystone2element>(*this, main_rect, grid_rect{cell.u1, cell.v1, cell.u2, cell.v2}, 2,
                                                   16, kvn_keystone2element::type_plain);
            element.move_to_d({cell.cx, cell.cy});
            element.keystone_element_name = translate("Element") + wxString::Format(" %d", number);
            mains.emplace_back(&element);
        }
    }
    // Appending by kind, not in order of creation, puts all black levels before the cells and all
    // strips after them.
    for (const auto* run : {&black_levels, &mains, &soft_edges}) {
        for (const kvn_wptr<kvn_keystone2element>& element : *run) append_element(element);
    }
    rebuild_output_proxies();
    // This is the case of a 1 by 1 grid without a black level, where the single element goes
    // straight into edit mode.
    if (element_list.size() == 1) element_list.front().target()->set_edit_mode(1);
    bitmask().fit_to_render_size();
}

void kvn_keystone2::create_grid_with_undo(std::int32_t columns, std::int32_t rows, bool softedges, bool blacklevels) {
    {
        // The inner block ends the suspension before store_undo_state runs, so the whole grid is
        // stored as one undo step.
        const undo_suspend_scope suspended;
        create_grid(columns, rows, softedges, blacklevels);
    }
    store_undo_state(0);
}
