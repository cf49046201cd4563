// The warp mesh on the CPU: layout, Bezier evaluation, colours, texture
// coordinates, indices and bounds, and grids that must give no mesh.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <vector>

#include "keystone/elements/kvn_keystone2_warp_surface.h"

namespace {

using surface = kvn_keystone2_warp_surface;

// A straight n x n grid over (x1, y1)-(x2, y2), texture (0, 0)-(1, 1).
kvn_warp_grid warp_test_grid(int n, int p, float x1 = -0.5f, float y1 = -0.5f, float x2 = 0.5f, float y2 = 0.5f) {
    // Points are stored column by column, so column c and row r are at index c * n + r; in a 3 x 3
    // grid the middle is 1 * 3 + 1 = 4. The grid needs n of at least 2, because the fractions
    // divide by n - 1.
    kvn_warp_grid grid;
    grid.pivots_per_side = n;
    grid.precision = p;
    for (int c = 0; c < n; ++c) {
        for (int r = 0; r < n; ++r) {
            kvn_warp_control_point point;
            const double fc = static_cast<double>(c) / (n - 1);
            const double fr = static_cast<double>(r) / (n - 1);
            point.x = x1 + (x2 - x1) * fc;
            point.y = y1 + (y2 - y1) * fr;
            // The texture position and the fraction of the grid start out equal. A test that
            // changes only uv_x and uv_y can then tell which of the two pairs the mesh used.
            point.uv_x = fc;
            point.uv_y = fr;
            point.u = fc;
            point.v = fr;
            grid.points.push_back(point);
        }
    }
    return grid;
}

// The floats of vertex (m, k) of the interleaved mesh.
const float* warp_test_vertex(const std::vector<float>& mesh, int p, int m, int k) {
    // Each step of m passes p + 1 vertices. With p = 2, vertex (2, 1) is number 2 * 3 + 1 = 7 and
    // starts at float 56. The caller must pass the precision the mesh was built with.
    return mesh.data() + static_cast<std::size_t>(m * (p + 1) + k) * surface::floats_per_vertex;
}

TEST(WarpSurface, TwoByTwoIsBilinearWithNineVerticesAndCornersAtThePivots) {
    kvn_warp_grid grid = warp_test_grid(2, 2);
    // A skewed quad: column 0 row 0, column 0 row 1, column 1 row 0, column 1 row 1.
    const double xs[] = {-0.4, -0.6, 0.3, 0.7};
    const double ys[] = {-0.5, 0.4, -0.2, 0.6};
    for (int i = 0; i < 4; ++i) {
        grid.points[i].x = xs[i];
        grid.points[i].y = ys[i];
    }
    const std::vector<float> mesh = surface::build_mesh_vertices(grid);
    // Precision 2 gives three vertices each way, so 9, with 8 floats for each.
    ASSERT_EQ(mesh.size(), 9u * 8u);
    std::vector<std::uint32_t> indices;
    surface::build_mesh_indices(2, indices);
    // Two by two quads of two triangles make 2 * 2 * 6 = 24 indices.
    EXPECT_EQ(indices.size(), 24u);

    // m runs along a column (rows), k across the columns.
    struct corner_case {
        int m, k, pivot;
    };
    // The pivot number follows the column order of the grid: m = 2, k = 0 is column 0, row 1,
    // hence pivot 1, while m = 0, k = 2 is column 1, row 0, hence pivot 2.
    for (const auto& c : {corner_case{0, 0, 0}, corner_case{2, 0, 1}, corner_case{0, 2, 2}, corner_case{2, 2, 3}}) {
        SCOPED_TRACE(c.pivot);
        const float* v = warp_test_vertex(mesh, 2, c.m, c.k);
        EXPECT_FLOAT_EQ(v[0], static_cast<float>(xs[c.pivot]));
        EXPECT_FLOAT_EQ(v[1], static_cast<float>(ys[c.pivot]));
    }
    // Halfway in both directions all four pivots weigh the same. Here x is (-0.4 - 0.6 + 0.3 +
    // 0.7) / 4 = 0 and y is (-0.5 + 0.4 - 0.2 + 0.6) / 4 = 0.075.
    const float* centre = warp_test_vertex(mesh, 2, 1, 1);
    EXPECT_NEAR(centre[0], (xs[0] + xs[1] + xs[2] + xs[3]) / 4, 1e-6);
    EXPECT_NEAR(centre[1], (ys[0] + ys[1] + ys[2] + ys[3]) / 4, 1e-6);
}

TEST(WarpSurface, ThreeByThreeInnerPivotIsAControlPointMovingTheCentreByAQuarter) {
    // The precisions are even, so vertex p / 2 lies exactly at the middle of the surface.
    for (const int p : {2, 10, 128}) {
        SCOPED_TRACE(p);
        kvn_warp_grid grid = warp_test_grid(3, p);
        const std::vector<float> before = surface::build_mesh_vertices(grid);
        // Point 4 is column 1, row 1. At the middle a quadratic Bezier gives its inner point the
        // weight 2 * 0.5 * 0.5 = 0.5 in each direction, 0.25 in both, so shifts of 0.2 and -0.4
        // arrive as 0.05 and -0.1.
        grid.points[4].x += 0.2;
        grid.points[4].y -= 0.4;
        const std::vector<float> after = surface::build_mesh_vertices(grid);
        const float* centre_before = warp_test_vertex(before, p, p / 2, p / 2);
        const float* centre_after = warp_test_vertex(after, p, p / 2, p / 2);
        EXPECT_NEAR(centre_after[0] - centre_before[0], 0.05, 1e-5);
        EXPECT_NEAR(centre_after[1] - centre_before[1], -0.1, 1e-5);
        // The surface misses the moved centre pivot but keeps the corners.
        EXPECT_GT(std::abs(centre_after[0] - grid.points[4].x), 0.1);
        const float* last = warp_test_vertex(after, p, p, p);
        EXPECT_FLOAT_EQ(last[0], 0.5f);
        EXPECT_FLOAT_EQ(last[1], 0.5f);
    }
}

TEST(WarpSurface, VertexAlphaIsOneAndColoursInterpolate) {
    kvn_warp_grid grid = warp_test_grid(2, 4);
    // The alphas differ from pivot to pivot and none is 1, so any that leaked into the mesh would
    // fail the check on vertex alpha.
    const float colours[4][4] = {{1, 0, 0, 0.1f}, {0, 1, 0, 0.0f}, {0, 0, 1, 0.5f}, {1, 1, 1, 0.3f}};
    for (int i = 0; i < 4; ++i) {
        grid.points[i].r = colours[i][0];
        grid.points[i].g = colours[i][1];
        grid.points[i].b = colours[i][2];
        grid.points[i].a = colours[i][3];
    }
    const std::vector<float> mesh = surface::build_mesh_vertices(grid);
    // Precision 4 gives 5 x 5 = 25 vertices. Within a vertex, position takes floats 0 and 1,
    // colour 2 to 4, alpha 5 and the texture coordinates 6 and 7.
    for (std::size_t v = 0; v < 25; ++v) EXPECT_EQ(mesh[v * 8 + 5], 1.0f) << "vertex " << v;
    const float* first = warp_test_vertex(mesh, 4, 0, 0);
    EXPECT_FLOAT_EQ(first[2], 1.0f);
    EXPECT_FLOAT_EQ(first[3], 0.0f);
    // Each channel is 1 in two of the four pivots, so their mean at the centre is 0.5.
    const float* centre = warp_test_vertex(mesh, 4, 2, 2);
    EXPECT_FLOAT_EQ(centre[2], 0.5f);
    EXPECT_FLOAT_EQ(centre[3], 0.5f);
    EXPECT_FLOAT_EQ(centre[4], 0.5f);
}

TEST(WarpSurface, TextureCoordinatesCarryTheUvOffsetOrSpanTheGridForAHelper) {
    kvn_warp_grid grid = warp_test_grid(2, 2);
    for (auto& point : grid.points) {
        point.uv_x = 0.25 + point.uv_x * 0.5;  // texture area (0.25, 0.25)-(0.75, 0.75)
        point.uv_y = 0.25 + point.uv_y * 0.5;
    }
    grid.uv_offset_x = 0.1;
    grid.uv_offset_y = -0.05;
    struct uv_case {
        bool helper_spans;
        float u0, v0, u1, v1;  // at vertex (0, 0) and at vertex (p, p)
    };
    // Without the helper flag the offset is added to the texture area: 0.25 + 0.1 = 0.35 and 0.25
    // - 0.05 = 0.2 at the start, 0.85 and 0.7 at the end. With the flag both the area and the
    // offset are ignored, and the result runs from 0 to 1.
    for (const auto& c : {uv_case{false, 0.35f, 0.2f, 0.85f, 0.7f}, uv_case{true, 0.0f, 0.0f, 1.0f, 1.0f}}) {
        SCOPED_TRACE(c.helper_spans);
        grid.helper_spans_grid = c.helper_spans;
        const std::vector<float> mesh = surface::build_mesh_vertices(grid);
        EXPECT_FLOAT_EQ(warp_test_vertex(mesh, 2, 0, 0)[6], c.u0);
        EXPECT_FLOAT_EQ(warp_test_vertex(mesh, 2, 0, 0)[7], c.v0);
        EXPECT_FLOAT_EQ(warp_test_vertex(mesh, 2, 2, 2)[6], c.u1);
        EXPECT_FLOAT_EQ(warp_test_vertex(mesh, 2, 2, 2)[7], c.v1);
    }
}

TEST(WarpSurface, EvaluationWritesAtOffsetAndStrideOnly) {
    const kvn_warp_grid grid = warp_test_grid(2, 2);
    // The buffer is sized by the caller for nine vertices of five floats. The filler -7 lies far
    // outside the grid's -0.5 to 0.5, so an untouched float is easy to tell from a written one.
    std::vector<float> out(9 * 5, -7.0f);
    // Offset 1 and stride 5 put x and y into floats 1 and 2 of each vertex; the floats on either
    // side, 0 and 3, must keep the filler.
    surface::evaluate_pivot_surface(grid, out, surface::attribute_position, 1, 5);
    for (std::size_t v = 0; v < 9; ++v) {
        EXPECT_EQ(out[v * 5], -7.0f);
        EXPECT_NE(out[v * 5 + 1], -7.0f);
        EXPECT_EQ(out[v * 5 + 3], -7.0f);
    }
}

TEST(WarpSurface, IndicesFollowTheQuadOrder) {
    std::vector<std::uint32_t> indices;
    surface::build_mesh_indices(2, indices);
    // Vertices are numbered m * 3 + k. The first quad has the corners 0, 1, 3 and 4 and is split
    // along the diagonal from 1 to 3; the second repeats the pattern one vertex further on.
    const std::vector<std::uint32_t> first_two_quads = {0, 1, 3, 1, 4, 3, 1, 2, 4, 2, 5, 4};
    ASSERT_EQ(indices.size(), 24u);
    EXPECT_EQ(std::vector<std::uint32_t>(indices.begin(), indices.begin() + 12), first_two_quads);
    // With three vertices to a row, these corners are numbers 5, 8 and 7.
    EXPECT_EQ(indices.back(), 7u);  // last triangle (v(1,2), v(2,2), v(2,1))
    // The vector still holds 24 indices from the first call. The exact size of 98304 shows that
    // the function replaces the contents rather than adding to them.
    surface::build_mesh_indices(128, indices);
    EXPECT_EQ(indices.size(), 128u * 128u * 6u);
}

TEST(WarpSurface, BoundsEncloseThePivotsAndTheUvHandles) {
    kvn_warp_grid grid = warp_test_grid(3, 4, -0.2f, -0.3f, 0.4f, 0.1f);
    // Only this point reaches 0.9; the corners end at 0.4. The bounds must therefore look at every
    // pivot, since the curved surface itself stays short of an inner one.
    grid.points[4].x = 0.9;  // an inner pivot outside the corners
    const kvn_warp_bounds output = surface::output_bounds(grid);
    EXPECT_FLOAT_EQ(output.x1, -0.2f);
    EXPECT_FLOAT_EQ(output.y1, -0.3f);
    EXPECT_FLOAT_EQ(output.x2, 0.9f);
    EXPECT_FLOAT_EQ(output.y2, 0.1f);
    // Moving the pivot in the output leaves its texture position alone, so these bounds still run
    // from 0 to 1.
    const kvn_warp_bounds texture = surface::texture_bounds(grid);
    EXPECT_FLOAT_EQ(texture.x1, 0.0f);
    EXPECT_FLOAT_EQ(texture.x2, 1.0f);
    // A grid without points yields an inverted box, with the minimum above the maximum. Code that
    // uses the bounds can recognise the empty case by that.
    const kvn_warp_bounds none = surface::output_bounds(kvn_warp_grid{});
    EXPECT_EQ(none.x1, FLT_MAX);
    EXPECT_EQ(none.x2, -FLT_MAX);
}

TEST(WarpSurface, GridsOutsideTheLimitsGiveNoMesh) {
    struct bad_case {
        const char* what;
        int n, p;
        // A count of 0 or more cuts the list down to that many points.
        int points;  // -1: n * n
    };
    const bad_case cases[] = {
        {"one pivot a side", 1, 10, -1}, {"nine pivots a side", 9, 10, -1}, {"grade 0", 2, 0, -1},
        {"grade 1", 2, 1, -1},           {"grade 129", 2, 129, -1},         {"too few points", 3, 10, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The helper cannot build a grid of one pivot a side, as it would divide by zero. A valid
        // grid is made first and the limits under test are written over it.
        kvn_warp_grid grid = warp_test_grid(c.n < 2 ? 2 : c.n, 2);
        grid.pivots_per_side = c.n;
        grid.precision = c.p;
        // Eight points is one fewer than a 3 x 3 grid needs, while its side and precision are
        // within the limits.
        if (c.points >= 0) grid.points.resize(static_cast<std::size_t>(c.points));
        EXPECT_FALSE(grid.is_valid());
        EXPECT_TRUE(surface::build_mesh_vertices(grid).empty());
        // The buffer starts empty and must stay so: for a bad grid the evaluation may neither
        // write nor resize.
        std::vector<float> out;
        surface::evaluate_pivot_surface(grid, out, surface::attribute_colour, 0, 8);
        EXPECT_TRUE(out.empty());
    }
    // The largest accepted values, next to the refused 9 and 129 above.
    EXPECT_TRUE(warp_test_grid(8, 128).is_valid());
}

}  // namespace
