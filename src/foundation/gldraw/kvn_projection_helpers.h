// Reading a projection back and mapping the mouse into a rectangle.
#pragma once
#include <utility>

#include "foundation/math/kvn_rect.h"

// Reads the parameters back from a perspective matrix in OpenGL
// (column-major) layout: the full vertical field of view in radians (note:
// draw_view_frustum takes degrees), the aspect ratio and the clip planes.
void get_perspective_parameters(float& field_of_view, float& aspect, float& near_plane, float& far_plane,
                                const float m[16]);

// Maps the mouse (whole canvas pixels, y up) into rectangle (x1, y1, x2, y2)
// and scales the result to the size of the current viewport, truncated
// toward zero: the mouse in pixels of a buffer of the viewport's size that
// covers the rectangle. Throws std::invalid_argument for a rectangle
// without width or height.
void mouse_position_in_rect(std::pair<int, int>& out, const kvn_rect& rectangle);
