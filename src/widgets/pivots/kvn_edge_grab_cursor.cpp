/*
 * Chooses a resize cursor. Corners are tested first, since a corner also sets x and y and would
 * get a straight cursor.
 */
#include "widgets/pivots/kvn_edge_grab_cursor.h"

wxStockCursor edge_grab_cursor(const kvn_grabbed_edges& e) {
    const bool x = e.x1 || e.x2;
    const bool y = e.y1 || e.y2;
    if ((e.x2 && e.y2) || (e.x1 && e.y1)) return wxCURSOR_SIZENESW;
    if ((e.x2 && e.y1) || (e.x1 && e.y2)) return wxCURSOR_SIZENWSE;
    if (y) return wxCURSOR_SIZENS;
    if (x) return wxCURSOR_SIZEWE;
    return wxCURSOR_ARROW;
}
