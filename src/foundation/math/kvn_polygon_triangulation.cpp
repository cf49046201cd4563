/*
 * Cuts a polygon into triangles by removing one corner at a time. triangulate_polygon walks a list
 * of indices into its own copy of the contour, arranged counter-clockwise by the sign of
 * polygon_area. can_snip_ear tests three neighbours in that list, and inside_triangle checks the
 * other points against them; each accepted corner yields a triangle and leaves the list.
 */
#include "foundation/math/kvn_polygon_triangulation.h"

#include <cstddef>

namespace {

constexpr float triangulation_epsilon = 1e-10f;

const kvn_point2f& triangulation_point(const std::vector<kvn_point2f>& contour, const std::vector<std::int32_t>& order,
                                       int position) {
    return contour[static_cast<std::size_t>(order[static_cast<std::size_t>(position)])];
}

}  // namespace

float polygon_area(const std::vector<kvn_point2f>& contour) {
    const std::size_t n = contour.size();
    float sum = 0.0f;
    // p trails q by one and starts at the last point, so the closing edge is counted. For an empty
    // contour n - 1 wraps, but the loop does not run.
    for (std::size_t p = n - 1, q = 0; q < n; p = q++) {
        sum += contour[p].x * contour[q].y - contour[q].x * contour[p].y;
    }
    return sum * 0.5f;
}

bool inside_triangle(float ax, float ay, float bx, float by, float cx, float cy, float px, float py) {
    const float across_bc = (cx - bx) * (py - by) - (cy - by) * (px - bx);
    const float across_ca = (ax - cx) * (py - cy) - (ay - cy) * (px - cx);
    const float across_ab = (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    return across_bc >= 0.0f && across_ca >= 0.0f && across_ab >= 0.0f;
}

bool can_snip_ear(const std::vector<kvn_point2f>& contour, int u, int v, int w, int nv,
                  const std::vector<std::int32_t>& order) {
    const kvn_point2f& a = triangulation_point(contour, order, u);
    const kvn_point2f& b = triangulation_point(contour, order, v);
    const kvn_point2f& c = triangulation_point(contour, order, w);
    // The cross product is twice the corner's signed area, so reflex and flat corners end here and
    // inside_triangle gets its counter-clockwise order.
    if ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) < triangulation_epsilon) return false;
    for (int p = 0; p < nv; ++p) {
        if (p == u || p == v || p == w) continue;
        const kvn_point2f& point = triangulation_point(contour, order, p);
        if (inside_triangle(a.x, a.y, b.x, b.y, c.x, c.y, point.x, point.y)) return false;
    }
    return true;
}

bool triangulate_polygon(const std::vector<kvn_point2f>& contour, std::vector<kvn_point2f>& triangles) {
    std::vector<kvn_point2f> copy = contour;
    if (!copy.empty() && copy.back().x == copy.front().x && copy.back().y == copy.front().y) copy.pop_back();
    const int n = static_cast<int>(copy.size());
    if (n < 3) return false;

    std::vector<std::int32_t> order(static_cast<std::size_t>(n));
    const bool counter_clockwise = polygon_area(copy) > 0.0f;
    // A clockwise contour is indexed backwards, because can_snip_ear accepts counter-clockwise
    // corners only.
    for (int i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = counter_clockwise ? i : n - 1 - i;

    int nv = n;
    int v = nv - 1;
    int tries = 2 * nv;
    while (nv > 2) {
        if (tries <= 0) return false;
        --tries;
        int u = v;
        if (u >= nv) u = 0;
        v = u + 1;
        if (v >= nv) v = 0;
        int w = v + 1;
        if (w >= nv) w = 0;
        if (!can_snip_ear(copy, u, v, w, nv, order)) continue;
        triangles.push_back(triangulation_point(copy, order, u));
        triangles.push_back(triangulation_point(copy, order, v));
        triangles.push_back(triangulation_point(copy, order, w));
        // v now indexes the point after the removed one, or equals the new nv, which the wrap
        // check on u turns into 0.
        order.erase(order.begin() + v);
        --nv;
        tries = 2 * nv;
    }
    return true;
}
