/*
 * Converts between a window set-up document and the wizard's controls, a grid with one window per
 * row and two render size spins. doc2grid fills the controls and grid2doc reads them back; both
 * rely on the same column order, so a change to write_row needs the matching change in the reading
 * loop. Cells that hold no number read as -1, which is how blank rows drop out on the way back.
 */
#include "outwin/kvn_window_setup_grid.h"

#include <wx/grid.h>
#include <wx/spinctrl.h>

#include <algorithm>

#include "foundation/report/kvn_report.h"
#include "foundation/text/kvn_c_numeric_scope.h"
#include "outwin/kvn_window_setup_xml.h"
#include "startup/kvn_name_tables.h"

namespace {

// The last column written is 8; doc2grid writes no rows into a grid with fewer columns than this.
constexpr int grid_columns = 9;

int cell_int(wxGrid& grid, int row, int column) {
    long value = -1;
    // The return value of ToLong decides, not the number stored: it is false for blank text and
    // for text with a tail such as "12px", and both give -1.
    return kvnGetGridCellValue(grid, row, column).ToLong(&value) ? static_cast<int>(value) : -1;
}

float cell_float(wxGrid& grid, int row, int column) {
    double value = -1.0;
    return kvnGetGridCellValue(grid, row, column).ToCDouble(&value) ? static_cast<float>(value) : -1.0f;
}

// "%g" with a decimal point, whatever the user interface's locale.
wxString float_text(float value) {
    // Must live until Format has run, because "%g" takes its decimal point from the C numeric
    // locale. With a decimal comma 0.5 would be written as "0,5", which cell_float reads as -1.
    const kvn_c_numeric_scope c_numbers;
    return wxString::Format("%g", static_cast<double>(value));
}

void write_row(wxGrid& grid, int row, const kvn_setup_window& window) {
    grid.SetCellValue(row, 0, wxString::Format("%d", window.px));
    grid.SetCellValue(row, 1, wxString::Format("%d", window.py));
    grid.SetCellValue(row, 2, wxString::Format("%d", window.sx));
    grid.SetCellValue(row, 3, wxString::Format("%d", window.sy));
    for (int i = 0; i < 4; ++i) grid.SetCellValue(row, 4 + i, float_text(window.section[i]));
    // A mode without a name shows its number.
    grid.SetCellValue(row, 8,
                      transfer_mode_names.has_entry(window.mode) ? transfer_mode_names[window.mode]
                                                                 : wxString::Format("%d", window.mode));
}

}  // namespace

wxString kvnGetGridCellValue(wxGrid& grid, int row, int column) {
    if (row < 0 || column < 0 || row >= grid.GetNumberRows() || column >= grid.GetNumberCols()) {
        KVN_ERROR("kvnGetGridCellValue: index out of bounds");
        return wxString();
    }
    return grid.GetCellValue(row, column);
}

void doc2grid(wxGrid& grid, wxSpinCtrl& render_width, wxSpinCtrl& render_height, const TiXmlDocument& document) {
    // Clears the text but keeps the rows, so rows after the last window stay blank and grid2doc
    // skips them.
    grid.ClearGrid();
    const TiXmlElement* general = kvn_find_setup_general(document);
    if (!general) {
        KVN_ERROR("doc2grid: malformed xml");
        return;
    }
    const kvn_setup_general values = kvn_read_setup_general(*general);
    render_width.SetValue(values.rendersize_x);
    render_height.SetValue(values.rendersize_y);
    int row = 0;
    // The grid gets no extra rows: with 4 rows and 6 windows the last two are not shown.
    for (const TiXmlElement* window = general->FirstChildElement(kvn_setup_window_tag);
         window && row < grid.GetNumberRows() && grid.GetNumberCols() >= grid_columns;
         window = window->NextSiblingElement(), ++row) {
        write_row(grid, row, kvn_read_setup_window(*window));
    }
}

TiXmlDocument grid2doc(wxGrid& grid, wxSpinCtrl& render_width, wxSpinCtrl& render_height) {
    std::vector<kvn_setup_window> kept;
    // Starting at 0 keeps the -1 of blank cells out of the maxima.
    float tex_max_x = 0.0f;
    float tex_max_y = 0.0f;
    for (int row = 0; row < grid.GetNumberRows(); ++row) {
        kvn_setup_window window;
        window.px = cell_int(grid, row, 0);
        window.py = cell_int(grid, row, 1);
        window.sx = cell_int(grid, row, 2);
        window.sy = cell_int(grid, row, 3);
        for (int i = 0; i < 4; ++i) window.section[i] = cell_float(grid, row, 4 + i);
        // Text that the name table does not know gives mode -1.
        window.mode = transfer_mode_names.index_of(kvnGetGridCellValue(grid, row, 8)).value_or(-1);
        tex_max_x = std::max(tex_max_x, window.section[2]);
        tex_max_y = std::max(tex_max_y, window.section[3]);
        if (window.sx > 0 && window.sy > 0) kept.push_back(window);
    }
    kvn_setup_general general;
    general.wincount = static_cast<int>(kept.size());
    // Widths add up as for windows side by side, while the height is that of the last kept row
    // alone: two rows of 1920x1080 add 3840 to res_x and set res_y to 1080. The empty test guards
    // back(), which is undefined on an empty vector.
    for (const kvn_setup_window& window : kept) general.res_x += window.sx;
    general.res_y = kept.empty() ? 0 : kept.back().sy;
    general.rendersize_x = render_width.GetValue();
    general.rendersize_y = render_height.GetValue();
    general.tex_max_x = tex_max_x;
    general.tex_max_y = tex_max_y;
    TiXmlElement element = kvn_setup_general_element(general);
    for (const kvn_setup_window& window : kept) kvn_add_setup_window(element, window);
    TiXmlDocument document;
    // InsertEndChild stores a copy of the element, so all windows have to be added to it before
    // this call.
    document.InsertEndChild(element);
    return document;
}
