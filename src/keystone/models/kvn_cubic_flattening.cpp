/*
 * Turns a cubic curve into points by repeated halving. The first half goes to a recursive call and
 * the second stays in the loop, so points are appended in curve order.
 */
#include "keystone/models/kvn_cubic_flattening.h"

namespace {

kvn_point2f cubic_mid(kvn_point2f a, kvn_point2f b) { return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f}; }

}  // namespace

void append_point_if_new(std::vector<kvn_point2f>& list, kvn_point2f p) {
    if (!list.empty() && list.back().x == p.x && list.back().y == p.y) return;
    list.push_back(p);
}

void flatten_cubic_bezier(std::vector<kvn_point2f>& list, kvn_point2f p1, kvn_point2f p2, kvn_point2f p3,
                          kvn_point2f p4, float tolerance, int depth) {
    while (depth <= 12) {
        const kvn_point2f p12 = cubic_mid(p1, p2), p23 = cubic_mid(p2, p3), p34 = cubic_mid(p3, p4);
        const kvn_point2f p123 = cubic_mid(p12, p23), p234 = cubic_mid(p23, p34);
        const kvn_point2f m = cubic_mid(p123, p234);
        const float dx = p4.x - p1.x, dy = p4.y - p1.y;
        const float dd = dx * dx + dy * dy;
        float t = (m.x - p1.x) * dx + (m.y - p1.y) * dy;
        // When start and end coincide, dx and dy are 0 and so is t; the distance is then measured
        // from p1, without a division by zero.
        if (dd > 0.0f) t /= dd;
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        const float ex = p1.x + t * dx - m.x, ey = p1.y + t * dy - m.y;
        if (ex * ex + ey * ey <= tolerance * tolerance) {
            append_point_if_new(list, p4);
            return;
        }
        // Raised once for both halves, which therefore continue at the same depth.
        ++depth;
        flatten_cubic_bezier(list, p1, p12, p123, m, tolerance, depth);
        p1 = m;
        p2 = p234;
        p3 = p34;
    }
}
