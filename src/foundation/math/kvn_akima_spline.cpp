#include "foundation/math/kvn_akima_spline.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <vector>

namespace {

// Segment slopes with two extra slopes on each side: entry q + 2 holds the
// slope of segment q (segment q joins point q and q + 1, counted from 0),
// for q = -2 ... n.
std::vector<double> extended_slopes(std::span<const double> xs, std::span<const double> ys) {
    const std::size_t n = xs.size();
    std::vector<double> m(n + 3, 0.0);
    for (std::size_t q = 0; q + 1 < n; ++q) {
        const double width = xs[q + 1] - xs[q];
        m[q + 2] = width == 0.0 ? 0.0 : (ys[q + 1] - ys[q]) / width;
    }
    if (n == 2) {
        // One secant: every extended slope is that secant.
        m[0] = m[1] = m[3] = m[4] = m[2];
        return m;
    }
    m[1] = 2.0 * m[2] - m[3];
    m[0] = 2.0 * m[1] - m[2];
    m[n + 1] = 2.0 * m[n] - m[n - 1];
    m[n + 2] = 2.0 * m[n + 1] - m[n];
    return m;
}

// Slope of the curve at point k (from 0), weighted by how much the
// neighbouring segment slopes change.
double point_slope(const std::vector<double>& m, std::size_t k) {
    // Segments k - 2, k - 1, k, k + 1 sit at entries k, k + 1, k + 2, k + 3.
    const double before_before = m[k];
    const double before = m[k + 1];
    const double after = m[k + 2];
    const double after_after = m[k + 3];
    const double w1 = std::fabs(after_after - after);
    const double w2 = std::fabs(before - before_before);
    if (std::fabs(w1 + w2) < DBL_EPSILON) {
        return (before + after) / 2.0;
    }
    return (w1 * before + w2 * after) / (w1 + w2);
}

}  // namespace

double akima_interpolate(std::span<const double> xs, std::span<const double> ys, double t) {
    if (xs.size() != ys.size() || xs.size() < 2) {
        throw std::invalid_argument("akima_interpolate: needs two or more points with x and y");
    }
    if (!(t >= xs.front() && t <= xs.back())) {
        throw std::out_of_range("akima_interpolate: x outside the table");
    }
    if (t == xs.front()) {
        return ys.front();
    }
    std::size_t j = 1;
    while (xs[j] < t) ++j;
    const std::size_t left = j - 1;
    const double h = xs[j] - xs[left];  // > 0: xs[left] < t <= xs[j]
    const std::vector<double> m = extended_slopes(xs, ys);
    const double g_left = point_slope(m, left);
    const double g_right = point_slope(m, j);
    const double secant = m[left + 2];
    const double d = t - xs[left];
    return ys[left] + g_left * d + (3.0 * secant - 2.0 * g_left - g_right) * d * d / h +
           (g_left + g_right - 2.0 * secant) * d * d * d / (h * h);
}
