// kvn_keystone2_name_label: the rules of a mapping element's name label in
// the mapping view: when it shows, its size, and the connector line from
// the label to the nearest corner pivot while the label stands apart from
// the element.
//
// GUI thread only (no state).
#pragma once
#include <array>
#include <optional>

struct kvn_label_point {
    double x = 0.0;
    double y = 0.0;
};

struct kvn_label_rect {
    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
};

struct kvn_label_line {
    kvn_label_point from;  // label corner
    kvn_label_point to;    // corner pivot
};

class kvn_keystone2_name_label {
public:
    // In "Lock" (mode 0) only while the element's widget is hovered, the
    // label is the active widget, or the label is hovered and no widget is
    // active; always in the other modes.
    static bool is_shown(int edit_mode, bool element_hovered, bool label_active, bool label_hovered,
                         bool any_widget_active);
    // The label's size in pixels: 1.5 s x 0.2 s with s = 100 x the DPI scale.
    static kvn_label_point size_pixels(double dpi_scale);
    // The corner list indexes of an n x n grid: 0, n - 1, n^2 - n, n^2 - 1.
    static std::array<int, 4> corner_indexes(int pivots_per_side);
    // The line from the label corner nearest to a corner pivot to that
    // pivot, the label's rectangle offset by its position (corners taken
    // (x1, y1), (x1, y2), (x2, y2), (x2, y1); ties go to the first corner,
    // then the first pivot); none while the label's and the element's
    // screen rectangles overlap or touch.
    static std::optional<kvn_label_line> connector(const kvn_label_rect& label, kvn_label_point label_position,
                                                   const std::array<kvn_label_point, 4>& corner_pivots,
                                                   const kvn_label_rect& label_screen,
                                                   const kvn_label_rect& element_screen);
    // Whether two rectangles (any corner order) overlap or touch.
    static bool rects_touch(const kvn_label_rect& a, const kvn_label_rect& b);
};
