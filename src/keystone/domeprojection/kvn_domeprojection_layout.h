// kvn_domeprojection_layout: the projector layout of the dome correction
// wizard's second page, as numbers in an N x N grid (N the projector count).
// The page starts with the linear layout (projectors 1..N in row 0); a click
// numbers the clicked cell with the next number, starting over with 1 when
// every projector was placed or the cell already holds a number; a double
// click clears the grid. Finishing checks, in order: every projector
// placed, the top left cell numbered, no gap (a numbered cell needs a
// numbered left neighbour past column 0 and a numbered upper neighbour past row 0); the
// layout size is then the last used column and the rows used in it.
//
// Plain data; the page shows it in its grid.
#pragma once
#include <vector>

#include <wx/string.h>

class kvn_domeprojection_layout {
public:
    struct finish_result {
        bool accepted = false;
        wxString message;
        wxString caption;
        int columns = 0;
        int rows = 0;
    };

    // N x N cells with the linear layout; N below 0 counts as 0.
    void start(int projector_count);
    void click(int row, int column);
    void double_click();
    finish_result finish() const;

    int projector_count() const { return count_; }
    int placed() const { return placed_; }
    // The text of a cell ("01", "02", ...); empty outside the grid.
    wxString cell(int row, int column) const;

private:
    void clear();
    void set_cell_number(int row, int column, int number);
    bool has_text(int row, int column) const;

    std::vector<std::vector<wxString>> cells_;
    int count_ = 0;
    int placed_ = 1;
};
