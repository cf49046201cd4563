// Draws the view frustum of a camera at the origin looking down -Z: the
// twelve edges in the line colour, then the chosen faces filled in the fill
// colour. Colours go through the GL state layer; line width and blending
// are the caller's, and the client vertex array must be enabled.
// GUI thread only, with the program's GL context current.
#pragma once
#include "foundation/math/kvn_color.h"

// field_of_view is the full vertical angle in degrees.
void draw_view_frustum(float field_of_view, float aspect, float near_distance, float far_distance,
                       const kvn_color& line_color, const kvn_color& fill_color, bool fill_far, bool fill_near,
                       bool fill_sides);
