// A cue grid's range selection, its bounds, the cells' drawn rectangles and
// the pointer's cell for releases and file drops.
#include <algorithm>
#include <cmath>

#include <imgui.h>

#include "foundation/report/kvn_report.h"
#include "playlist/grid/kvn_playlistcontainer.h"
#include "widgets/events/kvn_widget_mouse_event.h"

// Works out which cells a range selection covers, how far the selection reaches, and which cell
// lies under the pointer. A range spans the rectangle between last_selected and the given cell;
// last_selected stays put, so the next range starts from the same corner. The pointer search
// compares the mouse position with each cell's rectangle and serves both the release handler,
// which clears the selection outside the cells, and the file drop, which takes the cell found as
// its target.
void kvn_playlistcontainer::select_range(const kvn_wptr<kvn_playlistitem>& cell) {
    if (!cell) return;
    if (!last_selected) {
        select_item(cell);
        return;
    }
    const std::uint64_t from = last_selected->get_position();
    const std::uint64_t to = cell->get_position();
    // Sorting the corners lets the range run in any direction: from column 3, cue 1 to column 1,
    // cue 2 it takes columns 1 to 3 and cues 1 to 2, six cells.
    const std::uint32_t first_column = std::min(kvn_position_column(from), kvn_position_column(to));
    const std::uint32_t last_column = std::max(kvn_position_column(from), kvn_position_column(to));
    const std::uint32_t first_cue = std::min(kvn_position_cue(from), kvn_position_cue(to));
    const std::uint32_t last_cue = std::max(kvn_position_cue(from), kvn_position_cue(to));
    selection.clear();
    for (std::uint32_t column = first_column; column <= last_column; ++column) {
        for (std::uint32_t cue = first_cue; cue <= last_cue; ++cue) {
            if (const kvn_wptr<kvn_playlistitem> present = get_item(kvn_pack_position(column, cue))) {
                selection.push_back(present);
            }
        }
    }
}

// Returns first column, first cue, last column and last cue, the last two inclusive. With one cell
// or none selected the answer is the whole grid, so a single selected cell does not limit the
// bounds to itself.
std::array<std::int32_t, 4> kvn_playlistcontainer::get_selection_bounds() const {
    const std::vector<kvn_playlistitem*> cells = selected_cells();
    if (cells.size() <= 1) {
        return {0, 0, static_cast<std::int32_t>(column_count()) - 1, static_cast<std::int32_t>(cue_count()) - 1};
    }
    // The start values lie just outside the grid, so the first cell replaces all four. Cells at
    // column 1, cue 4 and column 3, cue 2 give {1, 2, 3, 4}.
    std::array<std::int32_t, 4> bounds{static_cast<std::int32_t>(column_count()),
                                       static_cast<std::int32_t>(cue_count()), -1, -1};
    for (const kvn_playlistitem* cell : cells) {
        const auto column = static_cast<std::int32_t>(kvn_position_column(cell->get_position()));
        const auto cue = static_cast<std::int32_t>(kvn_position_cue(cell->get_position()));
        bounds[0] = std::min(bounds[0], column);
        bounds[1] = std::min(bounds[1], cue);
        bounds[2] = std::max(bounds[2], column);
        bounds[3] = std::max(bounds[3], cue);
    }
    return bounds;
}

// Fractions are cut off, and a position without a cell gives four zeros.
std::array<std::int32_t, 4> kvn_playlistcontainer::get_cell_rect(std::uint64_t position) const {
    const kvn_wptr<kvn_playlistitem> cell = get_item(position);
    if (!cell) return {0, 0, 0, 0};
    const std::array<float, 4>& rect = cell->get_cell_rect();
    return {static_cast<std::int32_t>(rect[0]), static_cast<std::int32_t>(rect[1]), static_cast<std::int32_t>(rect[2]),
            static_cast<std::int32_t>(rect[3])};
}

kvn_wptr<kvn_playlistitem> kvn_playlistcontainer::cell_under_pointer() const {
    if (!ImGui::GetCurrentContext()) return {};
    const ImVec2 pointer = ImGui::GetIO().MousePos;
    const float x = std::floor(pointer.x);
    const float y = std::floor(pointer.y);
    for (const auto& cells : columns) {
        for (const auto& cell : cells) {
            if (!cell) {
                KVN_ERROR("Null pointer: an empty grid position is skipped");
                continue;
            }
            const std::array<float, 4>& rect = cell->get_cell_rect();
            // The right and bottom edges are left out, so a border shared by two cells belongs to
            // one of them: with cells from 0 to 100 and from 100 to 200, x = 100 hits the second.
            if (rect[2] > rect[0] && x >= rect[0] && x < rect[2] && y >= rect[1] && y < rect[3]) {
                return kvn_wptr<kvn_playlistitem>(cell.get());
            }
        }
    }
    return {};
}

void kvn_playlistcontainer::handle_mouseevent(const t_widget_mouse_event& event) {
    kvn_widget::handle_mouseevent(event);
    if (event.kind == t_widget_mouse_event::kind_release && !cell_under_pointer()) clear_selection();
}

// False means that no cell was under the pointer; once there is one, the drop counts as handled
// even if no file found a preload place.
bool kvn_playlistcontainer::drop_files(const std::set<wxString>& names) {
    const kvn_wptr<kvn_playlistitem> cell = cell_under_pointer();
    if (!cell) return false;
    return insert_cells_from_files(names, *cell);
}
