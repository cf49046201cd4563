// The set-up grid of the window set-up wizard: a table with one output
// window per row, columns 0 "px", 1 "py", 2 "sx", 3 "sy" (decimal text),
// 4 to 7 "sec_x1", "sec_y1", "sec_x2", "sec_y2" ("%g" text) and 8 the
// transfer mode's name, beside two spin controls with the render width and
// height; and its conversions to and from a window set-up document
// (kvn_window_setup_xml.h).
//
// GUI thread only (the controls are the toolkit's).
#pragma once
#include <tinyxml.h>

#include <wx/string.h>

class wxGrid;
class wxSpinCtrl;

// The cell's text; outside the grid, "kvnGetGridCellValue: index out of
// bounds" is reported and the text is empty.
wxString kvnGetGridCellValue(wxGrid& grid, int row, int column);

// Clears the grid, then, from the document's TSOGeneralInfo, sets the
// render size spins and writes one window per row from its first TSOWindow
// on, until the elements or the rows run out. Without TSOGeneralInfo it
// reports "doc2grid: malformed xml" and leaves the spins alone.
void doc2grid(wxGrid& grid, wxSpinCtrl& render_width, wxSpinCtrl& render_height, const TiXmlDocument& document);

// The set-up document of the grid's rows that have a width and height
// above 0, with the render size from the spins.
TiXmlDocument grid2doc(wxGrid& grid, wxSpinCtrl& render_width, wxSpinCtrl& render_height);
