// kvn_panelresizerpivot: the small handle at a panel's corner with which
// the user resizes the panel. A standalone pivot (it never joins the pivot
// selection) drawn as the skin's pivot-handle icon left of the point it
// marks; every drag move tells its target (the panel) {target index,
// value, 0, -1}, and the panel reads the new x and y itself. Events off the
// main canvas are ignored. It keeps no undo steps. Kind number 61.
//
// GUI thread only; constructing needs a registered main frame (DPI scale).
#pragma once
#include "widgets/pivots/kvn_pivot.h"

class kvn_panelresizerpivot : public kvn_pivot {
public:
    static constexpr double handle_size_px = 15.0;

    kvn_panelresizerpivot();

    // Draws inside a matrix its owner pushed: the translation by the
    // handle's width to the left stays on the matrix.
    void draw() override;
    void handle_mouseevent(const t_widget_mouse_event& event) override;
    void undo() override {}
    void redo() override {}

    double handle_width_px;
    double handle_height_px;
};
