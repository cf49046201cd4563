/*
 * Keeps the numbered grid in which the user lays out the projectors and decides whether the result
 * is usable. placed_ counts the numbers given out: a click writes the next one, and finish rejects
 * the layout until it equals count_. start sizes the grid, so it has to come before any click.
 */
#include "keystone/domeprojection/kvn_domeprojection_layout.h"

#include <algorithm>

void kvn_domeprojection_layout::start(int projector_count) {
    count_ = std::max(projector_count, 0);
    cells_.assign(static_cast<std::size_t>(count_), std::vector<wxString>(static_cast<std::size_t>(count_)));
    placed_ = 0;
    // Leaves placed_ equal to count_, so the first click inside the grid wipes this row and begins
    // again at 01.
    for (int column = 0; column < count_; ++column) set_cell_number(0, column, ++placed_);
}

// Blanks the texts but keeps the grid's size; callers zero placed_ themselves.
void kvn_domeprojection_layout::clear() {
    for (auto& row : cells_) std::fill(row.begin(), row.end(), wxString());
}

void kvn_domeprojection_layout::set_cell_number(int row, int column, int number) {
    if (row < 0 || column < 0 || row >= count_ || column >= count_) return;
    cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = wxString::Format("%02i", number);
}

bool kvn_domeprojection_layout::has_text(int row, int column) const { return !cell(row, column).empty(); }

wxString kvn_domeprojection_layout::cell(int row, int column) const {
    if (row < 0 || column < 0 || row >= count_ || column >= count_) return {};
    return cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

void kvn_domeprojection_layout::click(int row, int column) {
    if (row < 0 || column < 0 || row >= count_ || column >= count_) return;
    if (placed_ == count_ || has_text(row, column)) {
        placed_ = 0;
        clear();
    }
    set_cell_number(row, column, ++placed_);
}

void kvn_domeprojection_layout::double_click() {
    placed_ = 0;
    clear();
}

kvn_domeprojection_layout::finish_result kvn_domeprojection_layout::finish() const {
    finish_result result;
    if (placed_ != count_) {
        result.message = wxString::Format("Projector count must be: %d", count_);
        result.caption = "Projectors missing";
        return result;
    }
    if (!has_text(0, 0)) {
        result.message = "Projector count must start at top left field ";
        result.caption = "Projectors missarangement";
        return result;
    }
    // Going down one column after another makes the last numbered cell set the size: a block of 2
    // columns and 3 rows ends at row 2, column 1, which gives 2 and 3.
    for (int column = 0; column < count_; ++column) {
        for (int row = 0; row < count_; ++row) {
            if (!has_text(row, column)) continue;
            const bool gap = (column > 0 && !has_text(row, column - 1)) || (row > 0 && !has_text(row - 1, column));
            if (gap) {
                // columns and rows may already hold values from earlier cells, so they count only
                // when accepted is set.
                result.message = "Projector layout has gaps";
                result.caption = "Projector layout gaps";
                return result;
            }
            result.columns = column + 1;
            result.rows = row + 1;
        }
    }
    result.accepted = true;
    return result;
}
