// The records of a keystone grid pivot: one animation state and one undo
// snapshot.
#pragma once
#include <utility>

#include "foundation/math/kvn_color.h"

// One animation state: the pivot position and the vertex colour.
struct t_keystone_pivot_animateable {
    double transX = 0.0;
    double transY = 0.0;
    kvn_color color;
};

// The undo snapshot of a grid pivot (held by a shared pointer).
struct t_keystone_pivot_undoable {
    std::pair<double, double> uv_handle_position{0.0, 0.0};
    std::pair<double, double> pivot_position{0.0, 0.0};
    kvn_color color;
};
