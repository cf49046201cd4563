// The rectangle operations widgets use, and the GL scope guards: the depth
// offset guard is checked on the GL matrix read back under Xvfb, the
// filled rectangle by its pixels.
#include <gtest/gtest.h>

#include <stdexcept>

#include "foundation/gl/kvn_gl_call_recorder.h"
#include "foundation/gl/kvn_gl_depth_offset_scope.h"
#include "foundation/gl/kvn_gl_layer_fixture.h"
#include "foundation/gl/kvn_gl_matrix_scope.h"
#include "foundation/math/kvn_rect.h"

namespace {

::testing::AssertionResult same(const kvn_rect& a, const kvn_rect& b) {
    // Compares the edges exactly and in their stored order, so a rectangle with swapped corners
    // does not match its upright form. The expected values in the tables can therefore tell
    // whether an operation keeps an inverted rectangle inverted.
    if (a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x1 << ", " << a.y1 << ", " << a.x2 << ", " << a.y2
                                         << ") expected (" << b.x1 << ", " << b.y1 << ", " << b.x2 << ", " << b.y2
                                         << ")";
}

TEST(RectOps, InPlaceOperations) {
    using op = void (*)(kvn_rect&);
    // Lambdas without captures convert to the plain function pointer in each row. Three rows need
    // working out. move_to_origin subtracts the smaller edge on each axis, so {3, 9, 1, 5} becomes
    // {2, 4, 0, 0} and stays inverted. collapse_inverted puts both edges of an inverted axis at
    // its middle, (4 + 2) / 2 = 3, and leaves the other axis alone. shift_by_half_size_to(10, 20)
    // centres a 4 by 2 box there, giving {8, 19, 12, 21}.
    const struct {
        const char* name;
        kvn_rect start;
        op apply;
        kvn_rect expected;
    } rows[] = {
        {"clear", {1, 2, 3, 4}, [](kvn_rect& r) { r.clear(); }, {0, 0, 0, 0}},
        {"assign",
         {1, 2, 3, 4},
         [](kvn_rect& r) {
             r.assign({5, 6, 7, 8});
         },
         {5, 6, 7, 8}},
        {"multiply",
         {1, 2, 3, 4},
         [](kvn_rect& r) {
             r.multiply({2, 0.5f, -1, 10});
         },
         {2, 1, -3, 40}},
        {"grow", {0, 0, 4, 2}, [](kvn_rect& r) { r.grow(1); }, {-1, -1, 5, 3}},
        {"inset", {0, 0, 4, 2}, [](kvn_rect& r) { r.inset(1); }, {1, 1, 3, 1}},
        {"inset_xy", {0, 0, 4, 2}, [](kvn_rect& r) { r.inset_xy(1, 0.5f); }, {1, 0.5f, 3, 1.5f}},
        {"include inside", {0, 0, 4, 2}, [](kvn_rect& r) { r.include_point(1, 1); }, {0, 0, 4, 2}},
        {"include outside", {0, 0, 4, 2}, [](kvn_rect& r) { r.include_point(-3, 5); }, {-3, 0, 4, 5}},
        {"move_to_origin", {3, 9, 1, 5}, [](kvn_rect& r) { r.move_to_origin(); }, {2, 4, 0, 0}},
        {"collapse wide", {4, 0, 2, 3}, [](kvn_rect& r) { r.collapse_inverted(); }, {3, 0, 3, 3}},
        {"collapse tall", {0, 6, 2, 2}, [](kvn_rect& r) { r.collapse_inverted(); }, {0, 4, 2, 4}},
        {"collapse upright", {0, 0, 2, 2}, [](kvn_rect& r) { r.collapse_inverted(); }, {0, 0, 2, 2}},
        {"shift half", {0, 0, 4, 2}, [](kvn_rect& r) { r.shift_by_half_size(); }, {-2, -1, 2, 1}},
        {"shift half to", {0, 0, 4, 2}, [](kvn_rect& r) { r.shift_by_half_size_to(10, 20); }, {8, 19, 12, 21}},
    };
    for (const auto& r : rows) {
        // The operations change their argument in place, so each works on a copy of the constant
        // row.
        kvn_rect rect = r.start;
        r.apply(rect);
        EXPECT_TRUE(same(rect, r.expected)) << r.name;
    }
}

TEST(RectOps, DerivedValues) {
    const kvn_rect r(1, 2, 5, 10);
    EXPECT_EQ(r.center(), (std::pair<double, double>{3.0, 6.0}));
    // The result keeps the lower left corner and holds the size in x2 and y2: 5 - 1 = 4 and 10 - 2
    // = 8. It is not a rectangle with edges there.
    EXPECT_TRUE(same(r.to_origin_size(), kvn_rect(1, 2, 4, 8)));
    EXPECT_TRUE(same(r.united({-1, 3, 2, 12}), kvn_rect(-1, 2, 5, 12)));
    EXPECT_TRUE(same(r, kvn_rect(1, 2, 5, 10))) << "united leaves the rectangle alone";
    EXPECT_TRUE(r.not_equals({1, 2, 5, 10.001f}));
    EXPECT_FALSE(r.not_equals({1, 2, 5, 10 + 5e-8f}));
}

TEST(RectOps, EmptyInvertedInsideAndOverlaps) {
    EXPECT_TRUE(kvn_rect(5, 5, 5, 5).is_empty());
    EXPECT_TRUE(kvn_rect().is_empty());
    // A width of zero is not enough to be empty as long as the height is not zero.
    EXPECT_FALSE(kvn_rect(5, 5, 5, 6).is_empty());
    // One inverted axis is enough, whichever it is.
    EXPECT_TRUE(kvn_rect(2, 0, 1, 1).is_inverted());
    EXPECT_TRUE(kvn_rect(0, 2, 1, 1).is_inverted());
    EXPECT_FALSE(kvn_rect(0, 0, 1, 1).is_inverted());

    const struct {
        kvn_rect a, b;
        bool inside, overlaps;
    } rows[] = {
        {{1, 1, 2, 2}, {0, 0, 3, 3}, true, true},
        {{1, 1, 2, 2}, {3, 3, 0, 0}, true, false},  // inside takes either order, overlaps does not
        {{0, 0, 3, 3}, {0, 0, 3, 3}, true, true},   // borders inside
        {{1, 1, 4, 2}, {0, 0, 3, 3}, false, true},
        {{3, 0, 5, 3}, {0, 0, 3, 3}, false, true},  // touching counts as overlapping
        {{3.5f, 0, 5, 3}, {0, 0, 3, 3}, false, false},
        {{0, -2, 3, -0.5f}, {0, 0, 3, 3}, false, false},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(r.a.is_inside(r.b), r.inside) << r.a.x1 << "," << r.a.y1;
        EXPECT_EQ(r.a.overlaps(r.b), r.overlaps) << r.a.x1 << "," << r.a.y1;
        // Overlapping has to give the same answer with the two swapped, also for the inverted row.
        // Being inside has a direction, so it is checked one way.
        EXPECT_EQ(r.b.overlaps(r.a), r.overlaps) << r.a.x1 << "," << r.a.y1;
    }
}

TEST(RectOps, IntegerAndFloatPointsAgree) {
    // The same unit square with its corners in either order, which is why one expected value
    // serves both. Its borders count as inside.
    const kvn_rect rects[] = {{1, 1, 0, 0}, {0, 0, 1, 1}};
    const int points[][2] = {{0, 0}, {1, 1}, {0, 1}, {2, 0}, {-1, 0}};
    for (const auto& r : rects) {
        for (const auto& p : points) {
            const bool inside = p[0] >= 0 && p[0] <= 1 && p[1] >= 0 && p[1] <= 1;
            EXPECT_EQ(r.contains(p[0], p[1]), inside);
            EXPECT_EQ(r.contains_point(static_cast<float>(p[0]), static_cast<float>(p[1])), inside);
        }
    }
}

TEST(GlDepthOffsetScope, ZeroOffsetTouchesNoMatrix) {
    // The shadow outlives a single test, so it is reset to keep state from earlier ones out of the
    // calls counted here.
    gl_shadow() = kvn_gl_shadow{};
    kvn_test::gl_call_recorder gl(false);
    { const gl_depth_offset_scope none(0.0f); }
    { const gl_depth_offset_scope tiny(1e-9f); }  // 0 within float_equals
    // Both scopes have already ended, so this covers their exits as well as their entries.
    EXPECT_EQ(gl.total(), 0);
    { const gl_depth_offset_scope layer(gl_depth_offset_scope::layer_step); }
    // One translation on entry and one back on exit; the scope does not save and restore the
    // matrix.
    EXPECT_EQ(gl.count("Translated"), 2);
}

class GlScopeGuards : public kvn_test::gl_layer_test {};

TEST_F(GlScopeGuards, DepthOffsetIsUndoneOnEveryWayOut) {
    matrix_mode_modelview();
    load_identity_matrix();
    translate_matrix(1, 2, 3);
    const auto before = gl_matrix(GL_MODELVIEW_MATRIX);
    {
        const gl_depth_offset_scope lifted(0.25f);
        const auto inside = gl_matrix(GL_MODELVIEW_MATRIX);
        // OpenGL stores matrices by column, so elements 12 to 14 hold the translation. The offset
        // adds to z, 3 + 0.25, and leaves x at 1.
        EXPECT_FLOAT_EQ(inside[14], 3.25f);
        EXPECT_FLOAT_EQ(inside[12], 1.0f);
    }
    EXPECT_TRUE(kvn_test::same_matrix(gl_matrix(GL_MODELVIEW_MATRIX), before));
    try {
        const gl_depth_offset_scope lifted(-0.5f);
        // Guards end in reverse order, so this one first drops the translation by 7 and the depth
        // offset is then taken back from the matrix it was applied to.
        const gl_matrix_scope pushed;
        translate_matrix(7, 7, 7);
        throw std::runtime_error("drawing failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(kvn_test::same_matrix(gl_matrix(GL_MODELVIEW_MATRIX), before));
    // The program's own copy of the matrix has to agree with what GL reports, or later drawing
    // would start from a wrong one.
    EXPECT_TRUE(kvn_test::same_matrix(get_matrix_copy(GL_MODELVIEW_MATRIX), before));
    // A depth of 1 means that just the bottom matrix is left; a push without its pop would show as
    // 2.
    EXPECT_EQ(gl_ints(GL_MODELVIEW_STACK_DEPTH)[0], 1);
}

TEST_F(GlScopeGuards, FilledRectangleCoversItsCorners) {
    draw_in_pixels();
    set_color({0.0f, 0.0f, 1.0f, 1.0f});
    // Covers x from 10 to 40 and y from 20 to 30. The samples lie one pixel inside two opposite
    // corners, in the middle, and just beyond the left, right and upper edges.
    kvn_rect(40, 30, 10, 20).draw_filled();  // corners in either order
    // Tolerance: exact channels (0 LSB), sampled at pixel centres.
    EXPECT_EQ(rgb(11, 21), "0,0,255");
    EXPECT_EQ(rgb(39, 29), "0,0,255");
    EXPECT_EQ(rgb(25, 25), "0,0,255");
    EXPECT_EQ(rgb(9, 25), "0,0,0");
    EXPECT_EQ(rgb(41, 25), "0,0,0");
    EXPECT_EQ(rgb(25, 31), "0,0,0");
    // The mode decides what is made of the corners: as points they leave the middle at (55, 55)
    // black, where a filled shape would colour it.
    kvn_rect(50, 50, 60, 60).draw(GL_POINTS);
    EXPECT_EQ(rgb(55, 55), "0,0,0") << "points only at the corners";
}

}  // namespace
