// The pivot grid of a keystone element: building and resampling it, its
// rotation and scale, remote addresses of its pivots and moving the
// selection over it.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>
#include <vector>

#include "keystone/elements/kvn_keystone2element.h"
#include "keystone/elements/kvn_keystone2pivot.h"
#include "keystone/kvn_keystone_editor_link.h"

namespace {

// One cell of a grid being built: output and texture position, colour.
struct keystone_grid_cell {
    double out_x = 0.0;
    double out_y = 0.0;
    double tex_x = 0.0;
    double tex_y = 0.0;
    kvn_color color = kvn_colors::white;
};

// Gives a for f = 0 and b for f = 1; f is not clamped, so callers keep it within that range.
double keystone_grid_lerp(double a, double b, double f) { return a + (b - a) * f; }

keystone_grid_cell keystone_grid_cell_lerp(const keystone_grid_cell& a, const keystone_grid_cell& b, double f) {
    keystone_grid_cell mixed;
    mixed.out_x = keystone_grid_lerp(a.out_x, b.out_x, f);
    mixed.out_y = keystone_grid_lerp(a.out_y, b.out_y, f);
    mixed.tex_x = keystone_grid_lerp(a.tex_x, b.tex_x, f);
    mixed.tex_y = keystone_grid_lerp(a.tex_y, b.tex_y, f);
    mixed.color.r = static_cast<float>(keystone_grid_lerp(a.color.r, b.color.r, f));
    mixed.color.g = static_cast<float>(keystone_grid_lerp(a.color.g, b.color.g, f));
    mixed.color.b = static_cast<float>(keystone_grid_lerp(a.color.b, b.color.b, f));
    mixed.color.a = static_cast<float>(keystone_grid_lerp(a.color.a, b.color.a, f));
    return mixed;
}

// The cells of an existing grid of m x m pivots, column-major.
std::vector<keystone_grid_cell> keystone_grid_read_cells(const std::vector<kvn_wptr<kvn_keystone2pivot>>& pivots) {
    std::vector<keystone_grid_cell> cells;
    cells.reserve(pivots.size());
    // Works in pivot order, which is column by column, and copies the values. The cells therefore
    // stay usable after the pivots are released.
    for (const kvn_wptr<kvn_keystone2pivot>& reference : pivots) {
        const kvn_keystone2pivot& pivot = *reference.get();
        keystone_grid_cell cell;
        cell.out_x = pivot.get_x();
        cell.out_y = pivot.get_y();
        const std::pair<double, double> base = pivot.get_base_position();
        cell.tex_x = base.first;
        cell.tex_y = base.second;
        cell.color = pivot.get_color();
        cells.push_back(cell);
    }
    return cells;
}

// Cell (c, r) of an n x n grid resampled bilinearly from an m x m one:
// first along the column, then along the row.
keystone_grid_cell keystone_grid_resample(const std::vector<keystone_grid_cell>& old_cells, int m, int n, int c,
                                          int r) {
    // Distance between new cells, measured in old cells; n must be at least 2. For m = 3 and n = 5
    // it is 0.5, so new column 3 lies at 1.5, halfway between old columns 1 and 2.
    const double d = static_cast<double>(m - 1) / static_cast<double>(n - 1);
    const double column_at = c * d;
    const double row_at = r * d;
    const int ic = std::min(static_cast<int>(std::floor(column_at)), m - 1);
    const int ir = std::min(static_cast<int>(std::floor(row_at)), m - 1);
    const double fc = column_at - ic;
    const double fr = row_at - ir;
    // On the last column or row there is no next neighbour, so the index stays on the edge. For m
    // = 3, n = 5 and c = 4 the position is 2.0 and both indexes are 2, which returns the old edge
    // unchanged.
    const int ic1 = std::min(ic + 1, m - 1);
    const int ir1 = std::min(ir + 1, m - 1);
    const auto at = [&](int column, int row) -> const keystone_grid_cell& {
        return old_cells[static_cast<std::size_t>(column * m + row)];
    };
    const keystone_grid_cell low_row = keystone_grid_cell_lerp(at(ic, ir), at(ic1, ir), fc);
    const keystone_grid_cell high_row = keystone_grid_cell_lerp(at(ic, ir1), at(ic1, ir1), fc);
    return keystone_grid_cell_lerp(low_row, high_row, fr);
}

std::int32_t keystone_grid_clamped_side(std::int32_t n) {
    return std::clamp(n, kvn_keystone2element::min_pivots_per_side, kvn_keystone2element::max_pivots_per_side);
}

}  // namespace

void kvn_keystone2element::init_grid(const rect4& output, const rect4& texture, std::int32_t pivots_per_side,
                                     std::int32_t precision) {
    output_rect = output;
    texture_rect = texture;
    inumpivots = pivots_per_side;
    iprecision = std::clamp(precision, min_precision, max_precision);
    // Passing true discards the layout of existing pivots and starts from the two rectangles. The
    // number of pivots is clamped in there, the precision already above.
    rebuild_pivot_grid(true);
}

// Works out the new cells first, then replaces the pivots. With fresh false, existing pivots are
// resampled, so changing their number keeps the warp, texture positions and colours; otherwise the
// result is a regular grid over the two rectangles.
void kvn_keystone2element::rebuild_pivot_grid(bool fresh) {
    // Fewer than 2 pivots per side would divide by zero, more than 8
    // overrun the evaluators' control points.
    inumpivots = keystone_grid_clamped_side(inumpivots);
    const int n = inumpivots;
    std::vector<keystone_grid_cell> cells(static_cast<std::size_t>(n * n));
    for (int c = 0; c < n; ++c) {
        for (int r = 0; r < n; ++r) {
            // Columns run along x from rectangle entry 0 to 2, rows along y from entry 1 to 3.
            // With n = 3 and x from -1 to 1 the columns lie at -1, 0 and 1.
            const double fc = static_cast<double>(c) / (n - 1);
            const double fr = static_cast<double>(r) / (n - 1);
            keystone_grid_cell& cell = cells[static_cast<std::size_t>(c * n + r)];
            cell.out_x = keystone_grid_lerp(output_rect[0], output_rect[2], fc);
            cell.out_y = keystone_grid_lerp(output_rect[1], output_rect[3], fr);
            cell.tex_x = keystone_grid_lerp(texture_rect[0], texture_rect[2], fc);
            cell.tex_y = keystone_grid_lerp(texture_rect[1], texture_rect[3], fr);
        }
    }
    const bool resample = !pivots.empty() && !fresh;
    if (resample) {
        const std::vector<keystone_grid_cell> old_cells = keystone_grid_read_cells(pivots);
        // inumpivots already holds the new number, so the old side length comes from the pivot
        // count: 9 pivots give 3.
        const int m = std::max(1, static_cast<int>(std::floor(std::sqrt(static_cast<double>(old_cells.size())))));
        for (int c = 0; c < n; ++c) {
            for (int r = 0; r < n; ++r)
                cells[static_cast<std::size_t>(c * n + r)] = keystone_grid_resample(old_cells, m, n, c, r);
        }
    }
    // Must come after the old cells have been read, because it drops the references they are read
    // through.
    release_pivots();
    for (int c = 0; c < n; ++c) {
        for (int r = 0; r < n; ++r) {
            const int index = c * n + r;
            const keystone_grid_cell& cell = cells[static_cast<std::size_t>(index)];
            // The number passed to create() counts from 1, while set_target() below takes the
            // index from 0.
            kvn_wptr<kvn_keystone2pivot> reference = editor_link().pivot_registry().create(this, index + 1);
            kvn_keystone2pivot& pivot = *reference.get();
            pivot.set_parent(self());
            pivot.set_target(self(), index);
            pivot.set_bbox(kvn_rect(-0.013f, -0.02f, 0.013f, 0.02f));
            pivot.set_color(resample ? cell.color : kvn_colors::white);
            pivot.move_uv_to({cell.tex_x, cell.tex_y});
            pivot.move_to_d({cell.out_x, cell.out_y});
            // The pivot's regular place in the grid from 0 to 1, which depends only on column and
            // row and not on the warp.
            pivot.set_uv({static_cast<double>(c) / (n - 1), static_cast<double>(r) / (n - 1)});
            pivots.push_back(reference);
        }
    }
    // The last pivot is the one in the last column and row. The name label is put 0.11 beyond it
    // in y, so every rebuild also moves the label back there.
    const kvn_keystone2pivot& last = *pivots.back().get();
    const std::pair<double, double> label_at = last.get_output_position();
    name_pivot->set_position_d({label_at.first, label_at.second + 0.11});
    mesh_dirty = true;
}

void kvn_keystone2element::release_pivots() { pivots.clear(); }

void kvn_keystone2element::apply_rotation() {
    // frotation counts hundredths of a degree, and only the part not yet applied is turned: going
    // from 0 to 9000 gives 90 degrees, or pi / 2.
    const double delta = (static_cast<double>(frotation) - applied_rotation) / 100.0 * std::numbers::pi / 180.0;
    // Written as a negated comparison so that a NaN angle also returns here instead of spreading
    // into the pivot positions.
    if (!(std::fabs(delta) >= DBL_EPSILON)) return;
    applied_rotation = frotation;
    const auto [width, height] = editor_link().render_size();
    // Without a render size the layout turns as on a square one.
    const double aspect = width > 0 && height > 0 ? static_cast<double>(height) / width : 1.0;
    for (const kvn_wptr<kvn_keystone2pivot>& reference : pivots) {
        kvn_keystone2pivot& pivot = *reference.get();
        // Dividing x by the aspect gives both axes the same length on screen, so the layout turns
        // without shearing. At 1920 x 1080 the aspect is 0.5625 and a pivot at (0.5625, 0) has px
        // = 1; a turn of 90 degrees takes it to (0, -1).
        const double px = pivot.get_x() / aspect;
        const double py = pivot.get_y();
        const double radius = std::sqrt(py * py + px * px);
        // The angle is measured from the y axis towards x, hence the swapped atan2 arguments and
        // sine for x. The turn is about the origin, not the centre of the element.
        const double angle = std::atan2(px, py) + delta;
        pivot.set_position_d({std::sin(angle) * radius * aspect, std::cos(angle) * radius});
    }
    mesh_dirty = true;
}

void kvn_keystone2element::apply_scale() {
    // A scale of 0 would collapse the layout and divide the next time.
    iscale = std::clamp(iscale, min_scale, max_scale);
    // An applied scale below the minimum counts as not set: it takes the current value, the factor
    // becomes 1 and the layout stays put.
    if (applied_scale < min_scale) applied_scale = iscale;
    // The pivots already carry the applied scale, so only the ratio is multiplied in: from 100 to
    // 150 the factor is 1.5. Positions scale about the origin.
    const float factor = static_cast<float>(iscale) / static_cast<float>(applied_scale);
    applied_scale = iscale;
    for (const kvn_wptr<kvn_keystone2pivot>& reference : pivots) {
        kvn_keystone2pivot& pivot = *reference.get();
        pivot.set_position({pivot.get_x() * factor, pivot.get_y() * factor});
    }
    mesh_dirty = true;
}

void kvn_keystone2element::move_pivot_selection(int key, bool in_uv_view) {
    const auto count = static_cast<int>(pivots.size());
    if (count == 0) return;
    int offset = 0;
    switch (key) {
        // Pivots are stored column by column, so a whole column lies inumpivots entries away and
        // the next row one entry. Any other key leaves the offset at 0 and the same pivots end up
        // selected again.
        case WXK_LEFT: offset = -inumpivots; break;
        case WXK_UP: offset = 1; break;
        case WXK_RIGHT: offset = inumpivots; break;
        case WXK_DOWN: offset = -1; break;
        default: break;
    }
    // Two passes: all selected pivots are collected and deselected before any new one is selected.
    // In a single pass a pivot just selected could be met again and moved on a second time.
    std::vector<int> selected;
    for (int i = 0; i < count; ++i) {
        kvn_keystone2pivot& pivot = *pivots[static_cast<std::size_t>(i)].get();
        // The UV handles have a selection of their own, separate from that of the pivots, so each
        // view moves only its own.
        if (in_uv_view) {
            kvn_keystone2pivot_uv& handle = pivot.get_uv_handle();
            if (!kvn_selectablepivot<kvn_keystone2pivot_uv>::is_selected(&handle)) continue;
            kvn_selectablepivot<kvn_keystone2pivot_uv>::deselect(&handle);
        } else {
            if (!kvn_selectablepivot<kvn_keystone2pivot>::is_selected(&pivot)) continue;
            kvn_selectablepivot<kvn_keystone2pivot>::deselect(&pivot);
        }
        selected.push_back(i);
    }
    for (const int i : selected) {
        // Wraps around the ends of the list. With 4 per side, right from index 14 gives 34 % 16 =
        // 2, the same row in the first column; up from 3 gives 4, the bottom of the next column.
        const int moved = ((count + offset + i) % count + count) % count;
        kvn_keystone2pivot& pivot = *pivots[static_cast<std::size_t>(moved)].get();
        if (in_uv_view) {
            kvn_selectablepivot<kvn_keystone2pivot_uv>::select(&pivot.get_uv_handle(), false);
        } else {
            kvn_selectablepivot<kvn_keystone2pivot>::select(&pivot, false);
        }
    }
}

// Understands "col <n> row <n>", both counted from 1, and returns an empty reference for anything
// else. With 4 pivots per side "col 2 row 3" is index 1 * 4 + 2 = 6. Up to four tokens are
// consumed even when the address is rejected.
kvn_wptr<kvn_widget> kvn_keystone2element::resolve_address(wxStringTokenizer& tokens) {
    wxString words[4];
    for (wxString& word : words) word = tokens.HasMoreTokens() ? tokens.GetNextToken() : wxString();
    long column = 0;
    long row = 0;
    if (words[0] != "col" || words[2] != "row") return {};
    if (!words[1].ToLong(&column, 10) || !words[3].ToLong(&row, 10)) return {};
    if (column < 1 || column > inumpivots || row < 1 || row > inumpivots) return {};
    const auto index = static_cast<std::size_t>((column - 1) * inumpivots + (row - 1));
    // inumpivots can differ from the grid that exists until the next rebuild, so the index is also
    // checked against the pivots really there.
    if (index >= pivots.size()) return {};
    return kvn_wptr<kvn_widget>(pivots[index]);
}

void kvn_keystone2element::get_pivots(std::vector<kvn_wptr<kvn_keystone2pivot>>& list) const {
    // Appends to the list and keeps what it already holds, so a caller can gather the pivots of
    // several elements.
    list.insert(list.end(), pivots.begin(), pivots.end());
}
