// vec3_curve: a table of points of three floats, evaluated at a parameter
// between 0 and 1 with one of five kinds of interpolation. The curve editor
// evaluates its curves through it, the mapping elements their pivot grids.
//
// Kinds 0 and 1 treat the table as a curve in space; kinds 2 to 4 treat it
// as a function y(x) with the points in increasing x. Some kinds leave parts
// of the result as they were, so callers pass a point whose prior contents
// they accept.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/math/kvn_vec3f.h"

class vec3_curve {
public:
    static constexpr int kind_bezier = 0;      // all points as control points
    static constexpr int kind_overhauser = 1;  // uniform Catmull-Rom through the points
    static constexpr int kind_akima = 2;       // y(x); x = t, z = 0
    static constexpr int kind_linear = 3;      // y(x); x = t, z untouched
    static constexpr int kind_step = 4;        // y(x); x = t, z = 0

    // Copies point_count points; point k starts at float k * stride of the
    // source. Throws std::invalid_argument for no points, a stride below 3
    // or no source.
    vec3_curve(std::uint32_t stride, std::uint32_t point_count, const float* source);

    std::uint32_t point_count() const { return static_cast<std::uint32_t>(points_.size()); }
    const vec3f& point(std::uint32_t k) const { return points_.at(k); }

    // With s = (n - 1) * t: s <= 0 gives the first point, s >= n the last
    // point (so t a little above 1 still interpolates or extrapolates);
    // otherwise the kind decides. An unknown kind writes nothing. Throws
    // std::domain_error when t is not a number.
    void evaluate(float t, vec3f& result, int kind) const;

private:
    void evaluate_bezier(float t, vec3f& result) const;
    void evaluate_overhauser(float s, vec3f& result) const;
    void evaluate_akima(float t, vec3f& result) const;
    void evaluate_linear(float t, vec3f& result) const;
    void evaluate_step(float t, vec3f& result) const;

    std::vector<vec3f> points_;
};
