// The tolerance comparisons and the float rectangle, with one drawing check
// under Xvfb.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "foundation/math/kvn_float_compare.h"
#include "foundation/math/kvn_rect.h"
#include "support/kvn_test_gl.h"

namespace {

testing::AssertionResult same_rect(const kvn_rect& actual, const kvn_rect& expected) {
    if (actual.x1 == expected.x1 && actual.y1 == expected.y1 && actual.x2 == expected.x2 && actual.y2 == expected.y2) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "got (" << actual.x1 << ", " << actual.y1 << ", " << actual.x2 << ", "
                                       << actual.y2 << "), expected (" << expected.x1 << ", " << expected.y1 << ", "
                                       << expected.x2 << ", " << expected.y2 << ")";
}

}  // namespace

TEST(FloatCompare, AbsoluteStrictTolerance) {
    EXPECT_TRUE(float_equals(0.1f, 0.1f + 1e-8f));
    EXPECT_TRUE(float_equals(0.0f, 0.0f));
    EXPECT_TRUE(float_equals(0.0f, FLT_EPSILON / 2));
    // Exactly one epsilon apart is not equal.
    EXPECT_FALSE(float_equals(0.0f, FLT_EPSILON));
    EXPECT_FALSE(float_equals(1.0f, 1.0f + FLT_EPSILON));
    // Absolute, not relative: neighbouring large floats are far apart.
    EXPECT_FALSE(float_equals(1000.0f, std::nextafter(1000.0f, 2000.0f)));
    // NaN equals nothing, not even itself.
    EXPECT_FALSE(float_equals(NAN, NAN));

    EXPECT_TRUE(double_equals(0.1, 0.1 + 1e-17));
    EXPECT_FALSE(double_equals(0.0, DBL_EPSILON));
    EXPECT_TRUE(double_equals(0.0, DBL_EPSILON / 2));
    // 1e-10 is far below FLT_EPSILON but far above DBL_EPSILON.
    EXPECT_FALSE(double_equals(1.0, 1.0 + 1e-10));
    EXPECT_TRUE(float_equals(1.0f, static_cast<float>(1.0 + 1e-10)));
}

TEST(KvnRect, NewRectangleIsAllZeros) { EXPECT_TRUE(same_rect(kvn_rect(), kvn_rect(0, 0, 0, 0))); }

TEST(KvnRect, ContainsWithEitherCornerOrderAndEdgesIncluded) {
    struct row {
        kvn_rect r;
        int x, y;
        bool inside;
    };
    const row rows[] = {
        {{0, 0, 10, 5}, 3, 3, true},
        {{10, 5, 0, 0}, 3, 3, true},  // corners swapped
        {{0, 5, 10, 0}, 3, 3, true},
        {{10, 0, 0, 5}, 3, 3, true},  // one axis swapped
        {{0, 0, 10, 5}, 0, 0, true},
        {{0, 0, 10, 5}, 10, 5, true},  // corners are inside
        {{1, 1, 0, 0}, 1, 0, true},
        {{0, 0, 10, 5}, 11, 3, false},  // outside right
        {{0, 0, 10, 5}, 3, -1, false},
        {{10, 5, 0, 0}, 3, 6, false},  // above, swapped
        {{-2.5f, -2.5f, 2.5f, 2.5f}, -2, 2, true},
        {{-2.5f, -2.5f, 2.5f, 2.5f}, -3, 0, false},
    };
    for (const auto& c : rows) {
        EXPECT_EQ(c.r.contains(c.x, c.y), c.inside)
            << "(" << c.r.x1 << ", " << c.r.y1 << ", " << c.r.x2 << ", " << c.r.y2 << ") point " << c.x << "," << c.y;
    }
}

TEST(KvnRect, UniteGrowsInPlaceAndReturnsItself) {
    kvn_rect r(0, 0, 2, 2);
    kvn_rect& same = r.unite(kvn_rect(-1, 1, 1, 5));
    EXPECT_EQ(&same, &r);
    EXPECT_TRUE(same_rect(r, kvn_rect(-1, 0, 2, 5)));
    // Chained unions, the second inside the first: nothing changes.
    r.unite(kvn_rect(0, 0, 1, 1)).unite(kvn_rect(-1, 0, 2, 5));
    EXPECT_TRUE(same_rect(r, kvn_rect(-1, 0, 2, 5)));
}

TEST(KvnRect, EqualsWithinFloatTolerance) {
    const kvn_rect r(1, 2, 3, 4);
    EXPECT_TRUE(r.equals(kvn_rect(1, 2 + 5e-8f, 3, 4)));
    EXPECT_FALSE(r.equals(kvn_rect(1, 2, 3, 4.001f)));
    EXPECT_FALSE(r.equals(kvn_rect(3, 4, 1, 2)));  // same area, other corners
}

TEST(KvnRect, IntersectionTouchingAndApart) {
    struct row {
        kvn_rect a, b, expected;
    };
    const row rows[] = {
        {{0, 0, 10, 10}, {5, 5, 20, 20}, {5, 5, 10, 10}},      // overlap
        {{5, 5, 20, 20}, {0, 0, 10, 10}, {5, 5, 10, 10}},      // symmetric
        {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}},          // inside
        {{0, 0, 10, 10}, {10, 2, 20, 8}, {10, 2, 10, 8}},      // touching edge: degenerate, not zeros
        {{0, 0, 10, 10}, {10, 10, 20, 20}, {10, 10, 10, 10}},  // touching corner
        {{0, 0, 10, 10}, {10.5f, 2, 20, 8}, {0, 0, 0, 0}},     // gap on x
        {{0, 0, 10, 10}, {2, -8, 8, -0.001f}, {0, 0, 0, 0}},   // gap on y
        {{1, 1, 3, 3}, {2, 2, 5, 5}, {2, 2, 3, 3}},
    };
    for (const auto& c : rows) {
        EXPECT_TRUE(same_rect(c.a.intersection(c.b), c.expected))
            << "a (" << c.a.x1 << ", " << c.a.y1 << ", " << c.a.x2 << ", " << c.a.y2 << ") b (" << c.b.x1 << ", "
            << c.b.y1 << ", " << c.b.x2 << ", " << c.b.y2 << ")";
    }
}

TEST(KvnRect, FitAspectKeepsCornerAndRatio) {
    struct row {
        kvn_rect r, target, expected;
    };
    const row rows[] = {
        {{0, 0, 4, 2}, {0, 0, 10, 10}, {0, 0, 10, 5}},  // width limits
        {{0, 0, 4, 2}, {0, 0, 10, 2}, {0, 0, 4, 2}},    // height limits
        {{0, 0, 200, 100}, {0, 0, 1, 1}, {0, 0, 1, 0.5f}},
        {{3, 7, 4, 9}, {-5, -5, 5, 5}, {3, 7, 8, 17}},  // keeps x1, y1; tall
        {{1, 1, 3, 3}, {0, 0, 8, 4}, {1, 1, 5, 5}},     // square into wide
        {{0, 0, 4, 0}, {0, 0, 10, 10}, {0, 0, 4, 0}},   // no height: unchanged
        {{2, 2, 2, 6}, {0, 0, 10, 10}, {2, 2, 2, 6}},   // no width: unchanged
    };
    for (const auto& c : rows) {
        kvn_rect r = c.r;
        r.fit_aspect(c.target);
        EXPECT_TRUE(r.equals(c.expected)) << "r (" << c.r.x1 << ", " << c.r.y1 << ", " << c.r.x2 << ", " << c.r.y2
                                          << "): " << same_rect(r, c.expected).message();
    }
}

TEST(KvnRectDrawing, OutlineIsAClosedLoopInTheCurrentColour) {
    kvn_test::gl_window window(64, 64);
    ASSERT_TRUE(window.ok()) << "no GL context (is DISPLAY set?)";
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 64, 0, 64, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glColor4f(0, 1, 0, 1);
    // Corners on pixel centres, given in the swapped order.
    kvn_rect(50.5f, 40.5f, 10.5f, 20.5f).draw_outline();
    glFinish();

    // Tolerance: exact channels; lines one pixel wide through pixel centres.
    auto green = [&](int x, int y) {
        const auto p = window.read_pixel(x, y);
        return p[0] == 0 && p[1] == 255 && p[2] == 0;
    };
    EXPECT_TRUE(green(30, 20)) << "bottom edge";
    EXPECT_TRUE(green(30, 40)) << "top edge";
    EXPECT_TRUE(green(10, 30)) << "left edge";
    EXPECT_TRUE(green(50, 30)) << "right edge (closing segment of the loop)";
    EXPECT_FALSE(green(30, 30)) << "inside is not filled";
    EXPECT_FALSE(green(5, 5)) << "outside";
    glDisableClientState(GL_VERTEX_ARRAY);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
