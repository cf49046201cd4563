// Ear-clipping triangulation: the fixed cases, and generated stars, combs
// and spirals checked against the shoelace area, an independent earcut
// (python3-mapbox-earcut) and even-odd point coverage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/math/kvn_polygon_triangulation.h"
#include "support/kvn_test_env.h"

namespace {

using triangulation_points = std::vector<kvn_point2f>;

// Counter-clockwise with area 1, and without a repeated closing point.
triangulation_points triangulation_square() { return {{0, 0}, {1, 0}, {1, 1}, {0, 1}}; }

// Twice the signed area of the triangle, positive when a, b, c turn counter-clockwise: (0, 0), (1,
// 0), (0, 1) gives 1. With a test point as c, the sign tells which side of the line from a to b it
// lies on.
float triangle_cross(const kvn_point2f& a, const kvn_point2f& b, const kvn_point2f& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// The areas are signed, so a clockwise triangle would lower the sum instead of hiding in it.
// Callers pass from to skip points that were in the list before the triangulation.
double triangles_area(const triangulation_points& triangles, std::size_t from = 0) {
    double sum = 0.0;
    for (std::size_t i = from; i + 2 < triangles.size(); i += 3)
        sum += 0.5 * triangle_cross(triangles[i], triangles[i + 1], triangles[i + 2]);
    return sum;
}

// Positive for a counter-clockwise contour. The index p trails q and starts at the last point, so
// the closing edge is counted: the unit square sums to 2 and returns 1. An empty contour returns
// 0, since the loop never runs.
double triangulation_shoelace(const triangulation_points& contour) {
    double sum = 0.0;
    for (std::size_t p = contour.size() - 1, q = 0; q < contour.size(); p = q++)
        sum += static_cast<double>(contour[p].x) * contour[q].y - static_cast<double>(contour[q].x) * contour[p].y;
    return 0.5 * sum;
}

// Follows a ray from the point towards +x and flips the answer at each edge it crosses, so winding
// direction does not matter.
bool triangulation_even_odd_inside(const triangulation_points& contour, double x, double y) {
    bool inside = false;
    for (std::size_t p = contour.size() - 1, q = 0; q < contour.size(); p = q++) {
        const double xp = contour[p].x, yp = contour[p].y, xq = contour[q].x, yq = contour[q].y;
        // An edge counts only if its ends lie on different sides of y, with an end exactly at y
        // taken as below. A corner on the ray is therefore not counted twice when the contour
        // passes through it, and a horizontal edge is skipped before the division by yq - yp.
        if ((yp > y) != (yq > y) && x < (xq - xp) * (y - yp) / (yq - yp) + xp) inside = !inside;
    }
    return inside;
}

// Radii alternate between 1 and 0.4, so n has to be even for the tips to alternate all the way
// round. With n = 6 the line between neighbouring tips passes 0.5 from the middle, so the points
// at 0.4 are still reflex corners.
triangulation_points triangulation_star(int n) {
    triangulation_points points;
    for (int i = 0; i < n; ++i) {
        const double angle = 2.0 * std::numbers::pi * i / n;
        const double radius = i % 2 == 0 ? 1.0 : 0.4;
        points.push_back({static_cast<float>(radius * std::cos(angle)), static_cast<float>(radius * std::sin(angle))});
    }
    return points;
}

// Teeth of width 1 and height 3 standing on a base of height 1: 4 * teeth points.
triangulation_points triangulation_comb(int teeth) {
    // The base runs left to right and the teeth follow right to left, which makes the contour
    // counter-clockwise. Two teeth give (0, 0), (3, 0), (3, 3), (2, 3), (2, 1), (1, 1), (1, 3),
    // (0, 3).
    triangulation_points points{{0, 0}, {static_cast<float>(2 * teeth - 1), 0}};
    for (int i = teeth - 1; i >= 0; --i) {
        points.push_back({static_cast<float>(2 * i + 1), 3});
        points.push_back({static_cast<float>(2 * i), 3});
        // The leftmost tooth has no gap beside it; the closing edge from (0, 3) to (0, 0) is its
        // left side.
        if (i > 0) {
            points.push_back({static_cast<float>(2 * i), 1});
            points.push_back({static_cast<float>(2 * i - 1), 1});
        }
    }
    return points;
}

// A band 0.25 wide winding outwards: samples along the outer rim, then back
// along the inner one.
triangulation_points triangulation_spiral(int samples) {
    triangulation_points points;
    // The radius grows by 0.2 * 2 * pi, about 1.26, per turn, which leaves a gap between the
    // windings of a band 0.25 wide.
    const double turns = 2.5;
    const auto at = [](double angle, double radius) {
        return kvn_point2f{static_cast<float>(radius * std::cos(angle)), static_cast<float>(radius * std::sin(angle))};
    };
    for (int i = 0; i < samples; ++i) {
        // Dividing by samples - 1 puts the last sample at the full angle, so at least two samples
        // are needed.
        const double angle = 2.0 * std::numbers::pi * turns * i / (samples - 1);
        points.push_back(at(angle, 1.25 + 0.2 * angle));
    }
    // Running the inner rim backwards joins both rims into one counter-clockwise loop of 2 *
    // samples points.
    for (int i = samples - 1; i >= 0; --i) {
        const double angle = 2.0 * std::numbers::pi * turns * i / (samples - 1);
        points.push_back(at(angle, 1.0 + 0.2 * angle));
    }
    return points;
}

struct triangulation_shape {
    std::string name;
    triangulation_points contour;
};

// Builds 12 counter-clockwise shapes and then their 12 reversals. The order matters, because the
// earcut areas are matched to the shapes by index.
std::vector<triangulation_shape> triangulation_generated_shapes() {
    std::vector<triangulation_shape> shapes;
    for (int n : {6, 10, 40, 120, 200}) shapes.push_back({"star " + std::to_string(n), triangulation_star(n)});
    for (int teeth : {2, 7, 25, 50}) shapes.push_back({"comb " + std::to_string(teeth), triangulation_comb(teeth)});
    for (int samples : {8, 30, 100})
        shapes.push_back({"spiral " + std::to_string(samples), triangulation_spiral(samples)});
    // The same shapes clockwise.
    const std::size_t count = shapes.size();
    // The count was taken before the loop, since the loop itself makes the vector longer.
    for (std::size_t i = 0; i < count; ++i) {
        triangulation_points reversed(shapes[i].contour.rbegin(), shapes[i].contour.rend());
        shapes.push_back({shapes[i].name + " clockwise", reversed});
    }
    return shapes;
}

// Earcut's triangle areas per contour (one contour a line of x y pairs).
std::vector<double> triangulation_earcut_areas(const std::vector<triangulation_shape>& shapes) {
    const kvn_test::temp_home folder;
    const std::string input = (folder.root() / "contours.txt").string();
    const std::string script = (folder.root() / "earcut_areas.py").string();
    {
        // Both streams close at the end of this block, so the files are fully written before
        // python opens them.
        std::ofstream out(input);
        // Nine significant digits are enough to tell any two floats apart, so earcut works on the
        // same coordinates.
        out.precision(9);
        for (const auto& shape : shapes) {
            for (const auto& point : shape.contour) out << point.x << ' ' << point.y << ' ';
            out << '\n';
        }
        std::ofstream code(script);
        // The script adds absolute areas, so the winding of earcut's triangles has no effect, and
        // prints one number per contour line.
        code << "import sys, numpy, mapbox_earcut\n"
                "for line in open(sys.argv[1]):\n"
                "    v = numpy.array(line.split(), dtype=numpy.float64).reshape(-1, 2)\n"
                "    t = mapbox_earcut.triangulate_float64(v, numpy.array([len(v)], dtype=numpy.uint32))\n"
                "    a = 0.0\n"
                "    for i in range(0, len(t), 3):\n"
                "        p, q, r = v[t[i]], v[t[i + 1]], v[t[i + 2]]\n"
                "        a += abs((q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0])) / 2\n"
                "    print(repr(a))\n";
    }
    // Stays short or empty if python or the module fails; the caller compares its size with the
    // number of shapes.
    std::vector<double> areas;
    const std::string command = "/usr/bin/python3 " + script + " " + input;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char line[128];
        while (std::fgets(line, sizeof line, pipe)) areas.push_back(std::stod(line));
        ::pclose(pipe);
    }
    return areas;
}

}  // namespace

TEST(PolygonTriangulation, TheSquareGivesItsSixPointsStartingWithTheEarAtTheFirstPoint) {
    triangulation_points triangles;
    ASSERT_TRUE(triangulate_polygon(triangulation_square(), triangles));
    // Each triple is previous point, tip, next point: the ear at (0, 0) is cut first, and what
    // remains is the triangle with its tip at (1, 1).
    const triangulation_points want{{0, 1}, {0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}};
    ASSERT_EQ(triangles.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(triangles[i].x, want[i].x) << i;
        EXPECT_EQ(triangles[i].y, want[i].y) << i;
    }
}

TEST(PolygonTriangulation, ClockwiseAndClosedSquaresGiveTwoCounterClockwiseTrianglesAppended) {
    // Stands in the output beforehand, to show that new triangles are appended and old points are
    // kept.
    const triangulation_points before{{7, 7}, {8, 7}, {7, 8}};
    struct square_case {
        const char* name;
        triangulation_points contour;
    };
    for (const auto& c : {square_case{"clockwise", {{0, 1}, {1, 1}, {1, 0}, {0, 0}}},
                          square_case{"closing point", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}}}) {
        SCOPED_TRACE(c.name);
        triangulation_points triangles = before;
        ASSERT_TRUE(triangulate_polygon(c.contour, triangles));
        ASSERT_EQ(triangles.size(), 9u) << "two triangles after the three points already there";
        EXPECT_EQ(triangles[0].x, 7.0f);
        EXPECT_EQ(triangles[2].y, 8.0f);
        for (std::size_t i = 3; i < 9; i += 3)
            EXPECT_GE(triangle_cross(triangles[i], triangles[i + 1], triangles[i + 2]), 1e-10f);
        // Starts at 3 to leave out the triangle that was already there.
        EXPECT_DOUBLE_EQ(triangles_area(triangles, 3), 1.0);
    }
    // A closing point off by a little stays a vertex: five points, three triangles.
    triangulation_points triangles;
    // Only an exact repeat of the first point is dropped, so this contour keeps five vertices and
    // gives 5 - 2 = 3 triangles.
    ASSERT_TRUE(triangulate_polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.0f, 1e-6f}}, triangles));
    EXPECT_EQ(triangles.size(), 9u);
}

TEST(PolygonTriangulation, TooFewOrCollinearPointsGiveFalseAndAppendNothing) {
    struct degenerate_case {
        const char* name;
        triangulation_points contour;
    };
    // The third case has three points, but only two are left once the closing one is dropped.
    for (const auto& c : {degenerate_case{"empty", {}}, degenerate_case{"two points", {{0, 0}, {1, 0}}},
                          degenerate_case{"three with closing point", {{0, 0}, {1, 0}, {0, 0}}},
                          degenerate_case{"collinear", {{0, 0}, {1, 1}, {2, 2}}}}) {
        SCOPED_TRACE(c.name);
        triangulation_points triangles{{5, 5}};
        EXPECT_FALSE(triangulate_polygon(c.contour, triangles));
        ASSERT_EQ(triangles.size(), 1u);
        EXPECT_EQ(triangles[0].x, 5.0f);
    }
    EXPECT_EQ(polygon_area({}), 0.0f);
}

TEST(PolygonTriangulation, TheLHexagonGivesFourTrianglesOutsideItsNotch) {
    // A 2 by 2 square without its upper right unit square: area 4 - 1 = 3, and six points give
    // four triangles.
    const triangulation_points l_shape{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    triangulation_points triangles;
    ASSERT_TRUE(triangulate_polygon(l_shape, triangles));
    ASSERT_EQ(triangles.size(), 12u);
    EXPECT_NEAR(triangles_area(triangles), 3.0, 1e-6);
    for (std::size_t i = 0; i < triangles.size(); i += 3) {
        const auto& a = triangles[i];
        const auto& b = triangles[i + 1];
        const auto& c = triangles[i + 2];
        // (1.5, 1.5) is the middle of the notch, so a triangle holding it would have been cut
        // across the reflex corner at (1, 1).
        EXPECT_FALSE(inside_triangle(a.x, a.y, b.x, b.y, c.x, c.y, 1.5f, 1.5f)) << "triangle " << i / 3;
    }
}

TEST(PolygonTriangulation, AVertexOnTheEdgeOfACandidateEarBlocksIt) {
    // Point 3 lies on the edge from point 0 to point 2 of the ear at point 1.
    const triangulation_points contour{{0, 0}, {2, 0}, {0, 2}, {1, 1}, {-1, 1}};
    const std::vector<std::int32_t> order{0, 1, 2, 3, 4};
    // The candidate turns counter-clockwise with a cross product of 4, and point 4 lies outside
    // it, so point 3 alone is the reason for the refusal.
    EXPECT_FALSE(can_snip_ear(contour, 0, 1, 2, 5, order));
    EXPECT_TRUE(inside_triangle(0, 0, 2, 0, 0, 2, 1, 1)) << "on the border counts as inside";
    EXPECT_TRUE(inside_triangle(0, 0, 2, 0, 0, 2, 0, 0)) << "a corner counts as inside";
    // The slanted edge is x + y = 2, and this point sums to 2.02, just beyond it.
    EXPECT_FALSE(inside_triangle(0, 0, 2, 0, 0, 2, 1.01f, 1.01f));
    EXPECT_GT(polygon_area(triangulation_square()), 0.0f);
}

TEST(PolygonTriangulation, GeneratedShapesCutIntoCounterClockwiseTrianglesCoveringThemOnce) {
    const auto shapes = triangulation_generated_shapes();
    const std::vector<double> earcut = triangulation_earcut_areas(shapes);
    // An assertion rather than an expectation, because the loop below reads earcut[s] for every
    // shape.
    ASSERT_EQ(earcut.size(), shapes.size()) << "python3-mapbox-earcut answers (scripts/setup.sh installs it)";
    for (std::size_t s = 0; s < shapes.size(); ++s) {
        const auto& shape = shapes[s];
        SCOPED_TRACE(shape.name);
        triangulation_points triangles;
        ASSERT_TRUE(triangulate_polygon(shape.contour, triangles));
        const std::size_t n = shape.contour.size();
        // A simple polygon of n corners always splits into n - 2 triangles: the comb with 50 teeth
        // has 200 points and gives 198.
        ASSERT_EQ(triangles.size(), 3 * (n - 2));
        for (std::size_t i = 0; i < triangles.size(); i += 3)
            ASSERT_GE(triangle_cross(triangles[i], triangles[i + 1], triangles[i + 2]), 1e-10f) << "triangle " << i / 3;
        // The shoelace area is negative for the clockwise shapes, while the triangles come out
        // counter-clockwise for both directions.
        const double area = std::fabs(triangulation_shoelace(shape.contour));
        EXPECT_NEAR(triangles_area(triangles), area, 1e-4 * area);
        EXPECT_NEAR(earcut[s], area, 1e-4 * area);

        float x1 = shape.contour[0].x, x2 = x1, y1 = shape.contour[0].y, y2 = y1;
        for (const auto& p : shape.contour) {
            x1 = std::min(x1, p.x), x2 = std::max(x2, p.x), y1 = std::min(y1, p.y), y2 = std::max(y2, p.y);
        }
        int checked = 0;
        for (int gy = 0; gy < 40; ++gy) {
            for (int gx = 0; gx < 40; ++gx) {
                // Samples a 40 by 40 grid over the bounding box, one point per cell. The uneven
                // offsets make it unlikely that a point falls right on an edge.
                const double px = x1 + (x2 - x1) * (gx + 0.5137) / 40.0;
                const double py = y1 + (y2 - y1) * (gy + 0.4771) / 40.0;
                // Outside points need no check of their own: if the interior is covered once and
                // the total area matches, no area is left over for triangles outside.
                if (!triangulation_even_odd_inside(shape.contour, px, py)) continue;
                int holders = 0;
                bool near_edge = false;
                for (std::size_t i = 0; i < triangles.size(); i += 3) {
                    const kvn_point2f p{static_cast<float>(px), static_cast<float>(py)};
                    const float c1 = triangle_cross(triangles[i], triangles[i + 1], p);
                    const float c2 = triangle_cross(triangles[i + 1], triangles[i + 2], p);
                    const float c3 = triangle_cross(triangles[i + 2], triangles[i], p);
                    // A point is inside a counter-clockwise triangle when it lies left of all
                    // three edges, that is, when the smallest of the three cross products is
                    // positive.
                    const float low = std::min({c1, c2, c3});
                    // This close to a border, float rounding decides which neighbour holds the
                    // point, so it could count for none or for both; such points are left out.
                    if (std::fabs(low) < 1e-6f) near_edge = true;
                    if (low > 0.0f) ++holders;
                }
                if (near_edge) continue;
                ++checked;
                EXPECT_EQ(holders, 1) << "grid point " << px << ", " << py;
            }
        }
        // Fails if every grid point was skipped, which would make the coverage check pass without
        // testing anything.
        EXPECT_GT(checked, 0);
    }
}

TEST(PolygonTriangulation, AWalkThatGivesUpKeepsTheTrianglesCutBeforeIt) {
    // The repeated corner (1, 0) blocks every ear that touches it; the one
    // ear free of it is cut before the walk gives up.
    const triangulation_points contour{{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}};
    triangulation_points triangles{{9, 9}};
    EXPECT_FALSE(triangulate_polygon(contour, triangles));
    // The point that was there plus one triangle, where a finished walk over five points would
    // have added three.
    ASSERT_EQ(triangles.size(), 4u);
    EXPECT_EQ(triangles[0].x, 9.0f);
    EXPECT_GE(triangle_cross(triangles[1], triangles[2], triangles[3]), 1e-10f);
    // The triangle without the repeated corner is (1, 1), (0, 1), (0, 0), half of the unit square.
    EXPECT_DOUBLE_EQ(triangles_area(triangles, 1), 0.5);
    // A bow tie crosses itself: whatever is cut, the walk does not finish.
    triangulation_points bow_tie;
    // The two lobes turn opposite ways, so their signed areas cancel to 0.
    EXPECT_FALSE(triangulate_polygon({{0, 0}, {2, 2}, {2, 0}, {0, 2}}, bow_tie));
}
