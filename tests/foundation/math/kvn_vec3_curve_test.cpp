// vec3_curve: each interpolation kind at tabulated parameters. Reference
// values come from independent formulas (Bernstein sums, Hermite bases,
// Lagrange quadratics) or were worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "foundation/math/kvn_akima_spline.h"
#include "foundation/math/kvn_vec3_curve.h"

namespace {

vec3_curve curve_of(const std::vector<vec3f>& points) {
    return vec3_curve(3, static_cast<std::uint32_t>(points.size()), vec3f_data(points[0]));
}

vec3f evaluated(const vec3_curve& curve, float t, int kind, vec3f start = {-7, -7, -7}) {
    curve.evaluate(t, start, kind);
    return start;
}

double binomial(int n, int k) {
    double c = 1;
    for (int i = 1; i <= k; ++i) c = c * (n - k + i) / i;
    return c;
}

// Bernstein form: sum of C(n-1, k) t^k (1-t)^(n-1-k) P(k).
double bezier_reference(const std::vector<vec3f>& p, float vec3f::*c, double t) {
    const int degree = static_cast<int>(p.size()) - 1;
    double sum = 0;
    for (int k = 0; k <= degree; ++k)
        sum += binomial(degree, k) * std::pow(t, k) * std::pow(1 - t, degree - k) * (p[k].*c);
    return sum;
}

// Lagrange quadratic through (0, a), (1/2, b), (1, c).
double lagrange_half(double a, double b, double c, double u) {
    return a * (u - 0.5) * (u - 1) / 0.5 - b * u * (u - 1) / 0.25 + c * u * (u - 0.5) / 0.5;
}

// Cubic Hermite between p1 and p2 with Catmull-Rom tangents.
double hermite_catmull(double p0, double p1, double p2, double p3, double a) {
    const double m1 = (p2 - p0) / 2, m2 = (p3 - p1) / 2;
    const double a2 = a * a, a3 = a2 * a;
    return (2 * a3 - 3 * a2 + 1) * p1 + (a3 - 2 * a2 + a) * m1 + (-2 * a3 + 3 * a2) * p2 + (a3 - a2) * m2;
}

// Uniform Overhauser over knots 0 .. n-1 at s, written from its definition.
double overhauser_reference(const std::vector<vec3f>& p, float vec3f::*c, double s) {
    const int n = static_cast<int>(p.size());
    const int i = std::min(static_cast<int>(s), n - 2);
    if (i == 0) return lagrange_half(p[0].*c, p[1].*c, p[2].*c, s / 2);
    if (i == n - 2) return lagrange_half(p[n - 3].*c, p[n - 2].*c, p[n - 1].*c, (1 + s - (n - 2)) / 2);
    return hermite_catmull(p[i - 1].*c, p[i].*c, p[i + 1].*c, p[i + 2].*c, s - i);
}

constexpr float vec3f::*xyz[3] = {&vec3f::x, &vec3f::y, &vec3f::z};

const std::vector<vec3f> five = {{0, 0, 0}, {1, 2, 0.5f}, {2, 0, 1}, {3, 3, -1}, {4, 1, 2}};

}  // namespace

TEST(Vec3Curve, OnePointGivesThatPointForEveryParameterAndKind) {
    const auto curve = curve_of({{3, 4, 5}});
    for (int kind = 0; kind <= 5; ++kind) {
        for (float t : {-1.0f, 0.0f, 0.3f, 1.0f, 2.0f}) {
            EXPECT_TRUE(evaluated(curve, t, kind).equals({3, 4, 5})) << "kind " << kind << " t " << t;
        }
    }
}

TEST(Vec3Curve, EndsUseSTimesPointCountNotPointCountMinusOne) {
    const auto curve = curve_of(five);
    for (int kind = 0; kind <= 5; ++kind) {
        EXPECT_TRUE(evaluated(curve, 0.0f, kind).equals(five.front())) << kind;
        EXPECT_TRUE(evaluated(curve, -0.2f, kind).equals(five.front())) << kind;
        EXPECT_TRUE(evaluated(curve, 1.3f, kind).equals(five.back())) << kind;  // s = 5.2 >= 5
    }
    // t = 1 gives s = 4 < 5: interpolated, and both spatial kinds reach the
    // last point (tolerance: single-precision rounding).
    for (int kind : {vec3_curve::kind_bezier, vec3_curve::kind_overhauser}) {
        const vec3f p = evaluated(curve, 1.0f, kind);
        for (auto c : xyz) EXPECT_NEAR(p.*c, five.back().*c, 1e-5) << kind;
    }
    // An unknown kind writes nothing inside the range.
    EXPECT_TRUE(evaluated(curve, 0.5f, 5, {8, 8, 8}).equals({8, 8, 8}));
}

TEST(Vec3Curve, BezierMatchesBernsteinFormIncludingExtrapolation) {
    const auto curve = curve_of(five);
    // Tolerance: single-precision results, values below 10.
    for (float t : {0.05f, 0.25f, 0.5f, 0.8f, 1.0f, 1.1f}) {
        const vec3f p = evaluated(curve, t, vec3_curve::kind_bezier);
        for (auto c : xyz) EXPECT_NEAR(p.*c, bezier_reference(five, c, t), 2e-5) << "t " << t;
    }
    // Hand value: quadratic with P0 = 0, P1 = 2, P2 = 0 at t = 0.5 is 1.
    const auto quadratic = curve_of({{0, 0, 0}, {1, 2, 0}, {2, 0, 0}});
    EXPECT_NEAR(evaluated(quadratic, 0.5f, vec3_curve::kind_bezier).y, 1.0f, 1e-6);
    EXPECT_NEAR(evaluated(quadratic, 0.5f, vec3_curve::kind_bezier).x, 1.0f, 1e-6);
}

// Many control points: the curve stays finite and, inside [0, 1], within
// the points' range (a Bezier curve lies in their convex hull).
TEST(Vec3Curve, BezierOfManyPointsStaysWithinThePoints) {
    for (int count : {150, 1024}) {
        std::vector<vec3f> points;
        for (int k = 0; k < count; ++k)
            points.push_back({static_cast<float>(k) / static_cast<float>(count - 1), (k % 3 == 0) ? 1.0f : 0.0f, 0.5f});
        const auto curve = curve_of(points);
        for (float t : {0.001f, 0.1f, 0.5f, 0.9f, 0.999f}) {
            const vec3f p = evaluated(curve, t, vec3_curve::kind_bezier);
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << count << " t " << t;
            EXPECT_NEAR(p.x, t, 1e-5) << count << " t " << t;  // evenly spaced x: the curve's x is t
            EXPECT_GE(p.y, 0.0f);
            EXPECT_LE(p.y, 1.0f);
            EXPECT_NEAR(p.z, 0.5f, 1e-6);
        }
    }
}

TEST(Vec3Curve, OverhauserPassesThroughPointsAndMatchesItsDefinition) {
    const auto curve = curve_of(five);
    // Through every point at the knots s = 0 .. 4 (t = k / 4).
    for (int k = 0; k < 5; ++k) {
        const vec3f p = evaluated(curve, k / 4.0f, vec3_curve::kind_overhauser);
        for (auto c : xyz) EXPECT_NEAR(p.*c, five[k].*c, 1e-6) << "knot " << k;
    }
    // Hand values (y of 0, 2, 0, 3, 1): first interval s = 0.5 is the
    // quadratic through 0, 2, 0 at 1/4: 1.5; interior s = 1.5 is the
    // Catmull-Rom midpoint of 0, 2, 0, 3: 0.9375.
    EXPECT_NEAR(evaluated(curve, 0.125f, vec3_curve::kind_overhauser).y, 1.5f, 1e-6);
    EXPECT_NEAR(evaluated(curve, 0.375f, vec3_curve::kind_overhauser).y, 0.9375f, 1e-6);
    // Between the knots, the last interval and the extrapolation up to s < 5.
    for (float t : {0.1f, 0.3f, 0.55f, 0.7f, 0.9f, 1.1f, 1.2f}) {
        const vec3f p = evaluated(curve, t, vec3_curve::kind_overhauser);
        const double s = 4.0f * t;
        for (auto c : xyz) EXPECT_NEAR(p.*c, overhauser_reference(five, c, s), 1e-5) << "t " << t;
    }
    // Three points: both ends are the one quadratic through all three.
    const std::vector<vec3f> three = {{0, 0, 0}, {1, 2, 0}, {2, 0, 4}};
    const auto short_curve = curve_of(three);
    for (float t : {0.2f, 0.5f, 0.8f}) {
        const vec3f p = evaluated(short_curve, t, vec3_curve::kind_overhauser);
        EXPECT_NEAR(p.y, lagrange_half(0, 2, 0, t), 1e-6) << t;
        EXPECT_NEAR(p.z, lagrange_half(0, 0, 4, t), 1e-6) << t;
    }
}

TEST(Vec3Curve, OverhauserWithTwoPointsIsLinearAndLeavesZ) {
    const auto curve = curve_of({{0.2f, 1, 5}, {0.8f, 4, 6}});
    for (float t : {0.1f, 0.5f, 0.65f, 0.9f}) {
        const vec3f spline = evaluated(curve, t, vec3_curve::kind_overhauser, {0, 0, 42});
        const vec3f linear = evaluated(curve, t, vec3_curve::kind_linear, {0, 0, 42});
        EXPECT_FLOAT_EQ(spline.x, t);
        EXPECT_FLOAT_EQ(spline.y, linear.y) << t;
        EXPECT_EQ(spline.z, 42.0f) << t;
    }
    EXPECT_NEAR(evaluated(curve, 0.5f, vec3_curve::kind_overhauser).y, 2.5f, 1e-6);
}

TEST(Vec3Curve, LinearAndStepOverX) {
    const auto curve = curve_of({{0.2f, 1, 9}, {0.5f, 4, 9}, {0.9f, 2, 9}});
    struct row {
        float t;
        float linear_y;
        float step_y;
    };
    const row rows[] = {
        {0.1f, 1, 1},                    // before the first x: first y
        {0.2f, 1, 1}, {0.35f, 2.5f, 1},  // halfway 1 -> 4
        {0.5f, 4, 4},                    // on a point
        {0.7f, 3, 4},                    // halfway 4 -> 2
        {0.9f, 2, 2}, {0.95f, 2, 2},     // after the last x: last y (s = 1.9 < 3)
    };
    for (const auto& r : rows) {
        const vec3f linear = evaluated(curve, r.t, vec3_curve::kind_linear, {0, 0, 42});
        EXPECT_FLOAT_EQ(linear.x, r.t);
        EXPECT_NEAR(linear.y, r.linear_y, 1e-6) << r.t;
        EXPECT_EQ(linear.z, 42.0f) << "linear leaves z";
        const vec3f step = evaluated(curve, r.t, vec3_curve::kind_step, {0, 0, 42});
        EXPECT_FLOAT_EQ(step.x, r.t);
        EXPECT_EQ(step.y, r.step_y) << r.t;
        EXPECT_EQ(step.z, 0.0f) << "step clears z";
    }
}

TEST(Vec3Curve, AkimaRangeRules) {
    const auto curve = curve_of({{0.2f, 1, 9}, {0.5f, 4, 9}, {0.9f, 2, 9}});
    struct row {
        float t;
        float y;
    };
    const row rows[] = {
        {0.1f, 0},    // before the first x: 0, not the first y
        {0.95f, 0},   // after the last x
        {0.9f, 2},    // the last x: the last y
        {1.0f, 2},    // t = 1: the last y
        {1e-20f, 0},  // |t| below the double epsilon
        {0.2f, 1},    // the first x: the first y
        {0.5f, 4},    // on a point
    };
    for (const auto& r : rows) {
        const vec3f p = evaluated(curve, r.t, vec3_curve::kind_akima, {5, 5, 5});
        EXPECT_FLOAT_EQ(p.x, r.t);
        EXPECT_NEAR(p.y, r.y, 1e-6) << r.t;
        EXPECT_EQ(p.z, 0.0f);
    }
}

TEST(Vec3Curve, AkimaValues) {
    // y = x^2 on a uniform grid: Akima's slopes are then the exact
    // derivatives and the spline is the parabola itself (tolerance: float
    // storage of the points).
    std::vector<vec3f> parabola;
    for (float x : {0.1f, 0.3f, 0.5f, 0.7f, 0.9f}) parabola.push_back({x, x * x, 0});
    const auto curve = curve_of(parabola);
    for (float t : {0.15f, 0.4f, 0.62f, 0.85f}) {
        EXPECT_NEAR(evaluated(curve, t, vec3_curve::kind_akima).y, t * t, 1e-6) << t;
    }
    // A ramp 0, 0, 1, 1 at x = 0.2 .. 0.8, worked out by hand: segment
    // slopes 0, 5, 0 extend to -10, -5 | 0, 5, 0 | -5, -10; point slopes
    // -2.5, 2.5, 2.5, -2.5.
    const auto ramp = curve_of({{0.2f, 0, 0}, {0.4f, 0, 0}, {0.6f, 1, 0}, {0.8f, 1, 0}});
    EXPECT_NEAR(evaluated(ramp, 0.3f, vec3_curve::kind_akima).y, -0.125, 1e-6);
    EXPECT_NEAR(evaluated(ramp, 0.45f, vec3_curve::kind_akima).y, 0.203125, 1e-6);
    EXPECT_NEAR(evaluated(ramp, 0.5f, vec3_curve::kind_akima).y, 0.5, 1e-6);
    EXPECT_NEAR(evaluated(ramp, 0.55f, vec3_curve::kind_akima).y, 0.796875, 1e-6);

    // One rise between flat runs: the weights give the points next to the
    // rise a slope of 0, so the flat runs stay flat (no overshoot) and the
    // rise is the cubic 3a^2 - 2a^3 (by hand: 0.15625 at a quarter).
    const auto rise = curve_of({{0.1f, 0, 0}, {0.2f, 0, 0}, {0.3f, 0, 0}, {0.4f, 1, 0}, {0.5f, 1, 0}, {0.6f, 1, 0}});
    const std::pair<float, double> rows[] = {{0.15f, 0}, {0.25f, 0}, {0.325f, 0.15625}, {0.35f, 0.5}, {0.45f, 1}};
    for (const auto& [t, y] : rows) EXPECT_NEAR(evaluated(rise, t, vec3_curve::kind_akima).y, y, 1e-5) << t;
}

TEST(Vec3Curve, AkimaPassesThroughEveryPointIncludingTheLast) {
    const std::vector<std::vector<vec3f>> curves = {
        {{0.2f, 1, 0}, {0.8f, 4, 0}},                                               // two points: one secant
        {{0.2f, 1, 0}, {0.5f, 4, 0}, {0.9f, 2, 0}},                                 // three points
        {{0.1f, 0, 0}, {0.3f, 3, 0}, {0.45f, -1, 0}, {0.6f, 2, 0}, {0.75f, 5, 0}},  // last x below 1
    };
    for (const auto& points : curves) {
        const auto curve = curve_of(points);
        for (const vec3f& p : points) {
            EXPECT_NEAR(evaluated(curve, p.x, vec3_curve::kind_akima).y, p.y, 1e-6)
                << points.size() << " points, x " << p.x;
        }
    }
}

TEST(Vec3Curve, AkimaTwoPointsAndSharedXStayFinite) {
    // Two points: the one secant, a straight line.
    const auto two = curve_of({{0.2f, 1, 0}, {0.8f, 4, 0}});
    EXPECT_NEAR(evaluated(two, 0.5f, vec3_curve::kind_akima).y, 2.5, 1e-6);
    EXPECT_NEAR(evaluated(two, 0.3f, vec3_curve::kind_akima).y, 1.5, 1e-6);

    // Two points sharing x = 0.5 make a step: the zero-width segment is flat
    // and the shared x takes the left value.
    const auto step = curve_of({{0.1f, 0, 0}, {0.5f, 0, 0}, {0.5f, 1, 0}, {0.9f, 1, 0}});
    const std::pair<float, float> rows[] = {{0.3f, 0}, {0.5f, 0}, {0.52f, 1}, {0.7f, 1}};
    for (const auto& [t, y] : rows) {
        const float value = evaluated(step, t, vec3_curve::kind_akima).y;
        EXPECT_TRUE(std::isfinite(value)) << t;
        EXPECT_NEAR(value, y, 1e-6) << t;
    }
}

TEST(Vec3Curve, BadInputFailsLoudly) {
    const float points[] = {0, 0, 0, 1, 1, 1};
    EXPECT_THROW(vec3_curve(3, 0, points), std::invalid_argument);
    EXPECT_THROW(vec3_curve(2, 2, points), std::invalid_argument);
    EXPECT_THROW(vec3_curve(3, 2, nullptr), std::invalid_argument);
    vec3f result;
    EXPECT_THROW(vec3_curve(3, 2, points).evaluate(NAN, result, 0), std::domain_error);

    const double xs[] = {0, 1}, ys[] = {0, 1};
    EXPECT_THROW(akima_interpolate(std::span(xs, 1), std::span(ys, 1), 0.0), std::invalid_argument);
    EXPECT_THROW(akima_interpolate(xs, ys, 1.5), std::out_of_range);
}

TEST(Vec3Curve, StrideSkipsExtraFloatsAndSourceIsCopied) {
    float source[] = {1, 2, 3, 99, 4, 5, 6, 99};
    const vec3_curve curve(4, 2, source);
    source[0] = -1;
    EXPECT_TRUE(curve.point(0).equals({1, 2, 3}));
    EXPECT_TRUE(curve.point(1).equals({4, 5, 6}));
    EXPECT_EQ(curve.point_count(), 2u);
}
