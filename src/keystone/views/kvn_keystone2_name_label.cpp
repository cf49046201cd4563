/*
 * Works out when a name label is visible, how large it is and which line ties it to its element,
 * using only the values passed in. The connector first asks rects_touch, on screen rectangles,
 * whether a line is wanted at all, and then searches in the coordinates of the label position and
 * the pivots.
 */
#include "keystone/views/kvn_keystone2_name_label.h"

#include <algorithm>
#include <limits>

bool kvn_keystone2_name_label::is_shown(int edit_mode, bool element_hovered, bool label_active, bool label_hovered,
                                        bool any_widget_active) {
    if (edit_mode != 0) return true;
    // An active label stays visible even when the pointer slips off it during a drag, whereas
    // dragging another widget across a label does not reveal it.
    return element_hovered || label_active || (label_hovered && !any_widget_active);
}

kvn_label_point kvn_keystone2_name_label::size_pixels(double dpi_scale) {
    // A DPI scale of 1 gives 150 x 20 pixels, 1.5 gives 225 x 30.
    const double s = 100.0 * dpi_scale;
    return {1.5 * s, 0.2 * s};
}

// For 4 pivots per side this gives 0, 3, 12 and 15; for a single pivot all four are 0.
std::array<int, 4> kvn_keystone2_name_label::corner_indexes(int pivots_per_side) {
    const int n = pivots_per_side;
    return {0, n - 1, n * n - n, n * n - 1};
}

bool kvn_keystone2_name_label::rects_touch(const kvn_label_rect& a, const kvn_label_rect& b) {
    const double ax1 = std::min(a.x1, a.x2), ax2 = std::max(a.x1, a.x2);
    const double ay1 = std::min(a.y1, a.y2), ay2 = std::max(a.y1, a.y2);
    const double bx1 = std::min(b.x1, b.x2), bx2 = std::max(b.x1, b.x2);
    const double by1 = std::min(b.y1, b.y2), by2 = std::max(b.y1, b.y2);
    // The comparisons include equality, so rectangles sharing just an edge or a corner count as
    // touching.
    return ax1 <= bx2 && bx1 <= ax2 && ay1 <= by2 && by1 <= ay2;
}

std::optional<kvn_label_line> kvn_keystone2_name_label::connector(const kvn_label_rect& label,
                                                                  kvn_label_point label_position,
                                                                  const std::array<kvn_label_point, 4>& corner_pivots,
                                                                  const kvn_label_rect& label_screen,
                                                                  const kvn_label_rect& element_screen) {
    if (rects_touch(label_screen, element_screen)) return std::nullopt;
    const double x1 = label.x1 + label_position.x, x2 = label.x2 + label_position.x;
    const double y1 = label.y1 + label_position.y, y2 = label.y2 + label_position.y;
    const std::array<kvn_label_point, 4> label_corners{{{x1, y1}, {x1, y2}, {x2, y2}, {x2, y1}}};
    double best = std::numeric_limits<double>::infinity();
    kvn_label_line line;
    for (const auto& corner : label_corners) {
        for (const auto& pivot : corner_pivots) {
            const double dx = corner.x - pivot.x;
            const double dy = corner.y - pivot.y;
            // Squared distances rank the pairs as well as real ones, without a root. A label
            // (0,0)-(150,20) at position (100,50) has a corner at (100,70); a pivot at (90,80) is
            // 10*10 + 10*10 = 200 away from it, but 1000 from the corner (100,50).
            const double squared = dx * dx + dy * dy;
            // The strict comparison keeps the first of equal pairs and is false for NaN, so such a
            // pair is skipped.
            if (squared < best) {
                best = squared;
                line = {corner, pivot};
            }
        }
    }
    if (best == std::numeric_limits<double>::infinity()) return std::nullopt;  // NaN positions
    return line;
}
