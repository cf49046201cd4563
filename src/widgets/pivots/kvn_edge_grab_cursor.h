// The cursor that shows which edges of a resizable widget the pointer
// grabs (y up: y2 is the top edge).
#pragma once
#include <wx/defs.h>

struct kvn_grabbed_edges {
    bool x1 = false;
    bool x2 = false;
    bool y1 = false;
    bool y2 = false;
};

// Top-right or bottom-left corner: the diagonal rising to the right; the
// other two corners: the falling diagonal; one y edge: vertical; one x
// edge: horizontal; none: the standard arrow.
wxStockCursor edge_grab_cursor(const kvn_grabbed_edges& edges);
