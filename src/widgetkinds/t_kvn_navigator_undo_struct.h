// t_kvn_navigator_undo_struct: one state of a navigator's own undo history,
// the visible part of its area and the view transform derived from it. A
// new state is all zeros with zoom 1.
#pragma once
#include "foundation/math/kvn_rect.h"

struct t_kvn_navigator_undo_struct {
    kvn_rect view;
    kvn_rect view_clamped;
    kvn_rect full_area;
    kvn_rect view_screen;
    double offset_x = 0.0;
    double offset_y = 0.0;
    float zoom = 1.0f;
};
