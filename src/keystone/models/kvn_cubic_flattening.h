// Flattening of cubic Bézier segments into point lists, for the outlines of
// SVG models. A segment is halved (at t = 0.5) until the curve's midpoint
// lies within tolerance of the chord, then its end point is appended; a
// segment's start point is the previous end point, which the caller put in
// the list. Halving stops at depth 12. All arithmetic in 32-bit floats.
#pragma once
#include <vector>

#include "foundation/math/kvn_polygon_triangulation.h"

// Appends p unless the list's last point has exactly the same x and y.
void append_point_if_new(std::vector<kvn_point2f>& list, kvn_point2f p);

// Appends the flattened segment p1 (start, not appended), p2, p3 (control
// points), p4 (end).
void flatten_cubic_bezier(std::vector<kvn_point2f>& list, kvn_point2f p1, kvn_point2f p2, kvn_point2f p3,
                          kvn_point2f p4, float tolerance, int depth);
