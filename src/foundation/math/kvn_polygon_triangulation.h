// Ear-clipping triangulation of one simple polygon in the plane.
//
// Points are two 32-bit floats, x then y, stored contiguously, so that a
// triangle list can go to GL as a vertex array of two floats per vertex.
// A contour is implicitly closed; its last point may also repeat the first
// exactly (it is then dropped). Triangles come out counter-clockwise in a
// y-up frame whatever the contour's orientation, three points each, and
// are appended to the caller's list, never replacing what it holds. All
// arithmetic is in 32-bit floats; no state is kept between calls.
//
// The walk gives up (false) after 2 * n tries without an ear: outlines
// that cross themselves, lie on one line or repeat points that block every
// ear. The triangles cut before that stay in the output.
#pragma once
#include <cstdint>
#include <vector>

struct kvn_point2f {
    float x = 0.0f;
    float y = 0.0f;
};
static_assert(sizeof(kvn_point2f) == 2 * sizeof(float), "points must pack as two floats");

// Appends the triangles of contour to triangles; true when the whole
// polygon was cut, false for fewer than three points (nothing appended) or
// when the walk gave up.
bool triangulate_polygon(const std::vector<kvn_point2f>& contour, std::vector<kvn_point2f>& triangles);

// Signed area: positive for a counter-clockwise contour (y up).
float polygon_area(const std::vector<kvn_point2f>& contour);

// Whether P lies inside or on the border of the counter-clockwise
// triangle ABC.
bool inside_triangle(float ax, float ay, float bx, float by, float cx, float cy, float px, float py);

// Whether the contour points at order[u], order[v], order[w] form an ear:
// a convex corner at order[v] (cross product at least 1e-10) with none of
// the other nv working points inside or on it.
bool can_snip_ear(const std::vector<kvn_point2f>& contour, int u, int v, int w, int nv,
                  const std::vector<std::int32_t>& order);
