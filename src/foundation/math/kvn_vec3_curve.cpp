#include "foundation/math/kvn_vec3_curve.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "foundation/math/kvn_akima_spline.h"

namespace {

// Quadratic through p0, p1, p2 placed at a = 0, 1/2 and 1.
double quadratic(double p0, double p1, double p2, double a) {
    return (2.0 * p0 - 4.0 * p1 + 2.0 * p2) * a * a + (-3.0 * p0 + 4.0 * p1 - p2) * a + p0;
}

// Catmull-Rom cubic between p1 (a = 0) and p2 (a = 1).
double catmull_rom(double p0, double p1, double p2, double p3, double a) {
    return 0.5 * ((-p0 + 3.0 * p1 - 3.0 * p2 + p3) * a * a * a + (2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3) * a * a +
                  (-p0 + p2) * a + 2.0 * p1);
}

using component_of = float vec3f::*;
constexpr component_of components[3] = {&vec3f::x, &vec3f::y, &vec3f::z};

}  // namespace

vec3_curve::vec3_curve(std::uint32_t stride, std::uint32_t point_count, const float* source) {
    if (point_count == 0 || stride < 3 || source == nullptr) {
        throw std::invalid_argument("vec3_curve: needs at least one point of three floats");
    }
    points_.reserve(point_count);
    for (std::uint32_t k = 0; k < point_count; ++k) {
        const float* p = source + static_cast<std::size_t>(k) * stride;
        points_.push_back(vec3f{p[0], p[1], p[2]});
    }
}

void vec3_curve::evaluate(float t, vec3f& result, int kind) const {
    if (std::isnan(t)) {
        throw std::domain_error("vec3_curve::evaluate: parameter is not a number");
    }
    const float n = static_cast<float>(points_.size());
    const float s = (n - 1.0f) * t;
    if (s <= 0.0f) {
        result = points_.front();
        return;
    }
    if (s >= n) {
        result = points_.back();
        return;
    }
    switch (kind) {
        case kind_bezier: evaluate_bezier(t, result); break;
        case kind_overhauser:
            // Too few points for a spline: straight lines instead.
            if (points_.size() < 3) {
                evaluate_linear(t, result);
            } else {
                evaluate_overhauser(s, result);
            }
            break;
        case kind_akima: evaluate_akima(t, result); break;
        case kind_linear: evaluate_linear(t, result); break;
        case kind_step: evaluate_step(t, result); break;
        default: break;  // an unknown kind writes nothing
    }
}

// Degree n - 1 with every point as control point, by de Casteljau's
// repeated interpolation in double precision: every step stays within the
// points' range, so no binomial coefficient can overflow however many
// points there are. Two or more points (a single point never gets past the
// ends of evaluate).
void vec3_curve::evaluate_bezier(float t, vec3f& result) const {
    const std::size_t n = points_.size();
    const double td = t;
    const double ud = 1.0 - td;
    std::vector<double> work(n);
    for (auto component : components) {
        for (std::size_t k = 0; k < n; ++k) work[k] = points_[k].*component;
        for (std::size_t level = n - 1; level > 0; --level) {
            for (std::size_t k = 0; k < level; ++k) work[k] = ud * work[k] + td * work[k + 1];
        }
        result.*component = static_cast<float>(work[0]);
    }
}

// Three or more points. Knots at 0, 1, ..., n - 1; s is the parameter over
// the knots. The first and last interval use the quadratic through their
// three nearest points.
void vec3_curve::evaluate_overhauser(float s, vec3f& result) const {
    const std::size_t n = points_.size();
    const std::size_t last = n - 2;
    const std::size_t i = std::min(static_cast<std::size_t>(s), last);  // s > 0 here
    const double sd = s;
    for (auto component : components) {
        const auto at = [&](std::size_t k) { return static_cast<double>(points_[k].*component); };
        double value;
        if (i == 0) {
            value = quadratic(at(0), at(1), at(2), sd / 2.0);
        } else if (i == last) {
            value = quadratic(at(n - 3), at(n - 2), at(n - 1), (1.0 + sd - static_cast<double>(n - 2)) / 2.0);
        } else {
            value = catmull_rom(at(i - 1), at(i), at(i + 1), at(i + 2), sd - static_cast<double>(i));
        }
        result.*component = static_cast<float>(value);
    }
}

void vec3_curve::evaluate_akima(float t, vec3f& result) const {
    const double x = t;
    double y = 0.0;
    if (std::fabs(x) < DBL_EPSILON) {
        y = 0.0;
    } else if (std::fabs(x - 1.0) < DBL_EPSILON) {
        y = points_.back().y;
    } else if (x >= points_.front().x && x <= points_.back().x) {
        std::vector<double> xs, ys;
        xs.reserve(points_.size());
        ys.reserve(points_.size());
        for (const auto& p : points_) {
            xs.push_back(p.x);
            ys.push_back(p.y);
        }
        y = akima_interpolate(xs, ys, x);
    }
    result.x = t;
    result.y = static_cast<float>(y);
    result.z = 0.0f;
}

void vec3_curve::evaluate_linear(float t, vec3f& result) const {
    const std::size_t n = points_.size();
    result.x = t;
    if (t <= points_.front().x) {
        result.y = points_.front().y;
        return;
    }
    if (t >= points_.back().x) {
        result.y = points_.back().y;
        return;
    }
    std::size_t i = 0;
    for (std::size_t k = 0; k + 1 < n; ++k) {
        if (points_[k].x <= t) i = k;
    }
    const vec3f& a = points_[i];
    const vec3f& b = points_[i + 1];
    const double width = static_cast<double>(b.x) - a.x;  // > 0: a.x <= t < b.x
    result.y = static_cast<float>(a.y + (static_cast<double>(b.y) - a.y) * (t - static_cast<double>(a.x)) / width);
}

void vec3_curve::evaluate_step(float t, vec3f& result) const {
    result.x = t;
    result.z = 0.0f;
    result.y = points_.front().y;
    if (t <= points_.front().x) {
        return;
    }
    for (const auto& p : points_) {
        if (p.x <= t) result.y = p.y;
    }
}
