// The pivot grid of a keystone element: a new grid, resampling, rotation
// and scale, col/row addresses and moving the selection over the grid.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include <wx/tokenzr.h>

#include "keystone/elements/kvn_keystone2element.h"
#include "keystone/elements/kvn_keystone2pivot.h"
#include "keystone/kvn_keystone_element_fixture.h"

namespace {

using kvn_test::keystone_element_test;

// Adds nothing to the shared fixture: make_element, pivot_at, position_of and editor come from it,
// and the tests below set up their own elements without a SetUp here.
class KeystoneElementGrid : public keystone_element_test {};

constexpr double keystone_grid_tolerance = 1e-5;

// Fixes the layout the other tests index by. Index 1 is column 0, row 1, so it sits at (-0.5, 0.5)
// in the output and (0, 1) in the texture.
TEST_F(KeystoneElementGrid, NewTwoByTwoGridSitsOnTheRectangleCorners) {
    kvn_keystone2element& element = make_element(2);
    // Fatal on purpose: the loop below indexes four pivots, so a wrong count has to end the test
    // here.
    ASSERT_EQ(element.pivots.size(), 4u);
    // Column-major: (c, r) at c * 2 + r.
    const double out[4][2] = {{-0.5, -0.5}, {-0.5, 0.5}, {0.5, -0.5}, {0.5, 0.5}};
    const double tex[4][2] = {{0.0, 0.0}, {0.0, 1.0}, {1.0, 0.0}, {1.0, 1.0}};
    for (std::size_t i = 0; i < 4; ++i) {
        const kvn_keystone2pivot& pivot = pivot_at(element, i);
        SCOPED_TRACE(i);
        EXPECT_NEAR(pivot.get_x(), out[i][0], keystone_grid_tolerance);
        EXPECT_NEAR(pivot.get_y(), out[i][1], keystone_grid_tolerance);
        EXPECT_NEAR(pivot.get_base_position().first, tex[i][0], keystone_grid_tolerance);
        EXPECT_NEAR(pivot.get_base_position().second, tex[i][1], keystone_grid_tolerance);
        // On a new grid the base position and the uv hold the same numbers. They part once
        // set_uv_position is used, as the resampling test shows, so both are checked. The uv is
        // compared exactly because 0 and 1 need no rounding.
        EXPECT_EQ(pivot.get_uv(), std::make_pair(tex[i][0], tex[i][1]));
        const kvn_color& color = pivot.get_color();
        EXPECT_EQ(std::vector<float>({color.r, color.g, color.b, color.a}), std::vector<float>({1, 1, 1, 1}));
        // Names count from 1 while indexes count from 0, so pivot 3 is called "4".
        EXPECT_EQ(pivot.get_name(), wxString::Format("%d", static_cast<int>(i) + 1));
    }
    // The name pivot is separate from the grid: it shares the largest pivot x, 0.5, and lies 0.11
    // beyond the largest pivot y.
    EXPECT_NEAR(element.name_pivot->get_x(), 0.5, keystone_grid_tolerance);
    EXPECT_NEAR(element.name_pivot->get_y(), 0.61, keystone_grid_tolerance);
    // A fresh grid has to report a dirty mesh, otherwise nothing would signal that the mesh does
    // not match the pivots yet.
    EXPECT_TRUE(element.is_mesh_dirty());
}

// Checks both ways in, construction and a later init_grid. The grade is held to 2..128 and the
// pivots per side to 2..8, and the clamped values are what the element stores.
TEST_F(KeystoneElementGrid, PivotsPerSideAndGradeOutsideTheirRangesAreClamped) {
    // One pivot a side divides by zero, nine overrun the evaluators; so
    // does a grade of 0 in the mesh.
    EXPECT_EQ(make_element(2, 0).iprecision, 2);
    EXPECT_EQ(make_element(2, 1000).iprecision, 128);
    // Starts from valid values, so the 2 read back from iprecision must come from init_grid
    // clamping again and not from the 10 given at construction.
    kvn_keystone2element& reset = make_element(2, 10);
    reset.init_grid({0.0f, 0.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f}, 1, -4);
    EXPECT_EQ(reset.iprecision, 2);
    EXPECT_EQ(reset.inumpivots, 2);
    struct side_case {
        int asked;
        int built;
    };
    for (const side_case& c : {side_case{1, 2}, side_case{0, 2}, side_case{-3, 2}, side_case{9, 8}}) {
        kvn_keystone2element& element = make_element(c.asked);
        SCOPED_TRACE(c.asked);
        EXPECT_EQ(element.inumpivots, c.built);
        // The stored count and the pivot list must agree, since the grid is addressed by column *
        // count + row. Asking for 9 gives 8 a side and therefore 64 pivots.
        EXPECT_EQ(element.pivots.size(), static_cast<std::size_t>(c.built * c.built));
        for (const auto& pivot : element.pivots) EXPECT_TRUE(std::isfinite(pivot->get_x()));
    }
}

// Goes from 2 to 3 pivots a side and back. Growing samples the old surface at the new grid points;
// shrinking must land on the original corners, so a round trip loses nothing for a grid that began
// as 2 x 2.
TEST_F(KeystoneElementGrid, ResamplingTwoThreeTwoKeepsTheSurfaceAndColours) {
    kvn_keystone2element& element = make_element(2);
    const kvn_color colours[4] = {
        {1.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 0.0f}};
    // An uneven quadrilateral: no two corners share an x or a y, so swapped rows, columns or axes
    // give wrong numbers instead of passing by symmetry.
    const double corners[4][2] = {{-0.6, -0.4}, {-0.5, 0.7}, {0.4, -0.5}, {0.8, 0.3}};
    for (std::size_t i = 0; i < 4; ++i) {
        kvn_keystone2pivot& pivot = pivot_at(element, i);
        pivot.set_color(colours[i]);
        pivot.set_position_d({corners[i][0], corners[i][1]});
        // The offsets 1 and 2 keep texture positions apart from output positions, so resampling
        // one from the other's data would show.
        pivot.set_uv_position({corners[i][0] + 1.0, corners[i][1] + 2.0});
    }

    // The count is written first because rebuild_pivot_grid takes the new size from inumpivots.
    // The old pivots still hold the shape at that moment and are what gets sampled.
    element.inumpivots = 3;
    element.rebuild_pivot_grid(false);
    ASSERT_EQ(element.pivots.size(), 9u);
    // Index 4 is column 1, row 1 of the 3 x 3 grid, the centre. Each corner weighs a quarter
    // there: the x values add up to 0.1, so the centre lies at 0.025.
    const kvn_keystone2pivot& middle = pivot_at(element, 4);
    double sum_x = 0.0;
    double sum_y = 0.0;
    for (const auto& corner : corners) {
        sum_x += corner[0];
        sum_y += corner[1];
    }
    EXPECT_NEAR(middle.get_x(), sum_x / 4, keystone_grid_tolerance);
    EXPECT_NEAR(middle.get_y(), sum_y / 4, keystone_grid_tolerance);
    EXPECT_NEAR(middle.get_base_position().first, sum_x / 4 + 1.0, keystone_grid_tolerance);
    EXPECT_NEAR(middle.get_base_position().second, sum_y / 4 + 2.0, keystone_grid_tolerance);
    EXPECT_NEAR(middle.get_color().r, 0.5f, keystone_grid_tolerance);
    // Three corners have alpha 1 and the last has 0, hence 3 / 4. Alpha is blended like the other
    // channels.
    EXPECT_NEAR(middle.get_color().a, 0.75f, keystone_grid_tolerance);
    // Column 0, row 1: halfway between the first two corners.
    const kvn_keystone2pivot& left_middle = pivot_at(element, 1);
    EXPECT_NEAR(left_middle.get_x(), (corners[0][0] + corners[1][0]) / 2, keystone_grid_tolerance);
    EXPECT_NEAR(left_middle.get_color().r, 0.5f, keystone_grid_tolerance);
    EXPECT_NEAR(left_middle.get_color().g, 0.5f, keystone_grid_tolerance);
    // The uv is the pivot's place in the grid, column / 2 and row / 2, and ignores the moved
    // texture positions. Index 5 is column 1, row 2 and gives (0.5, 1).
    EXPECT_EQ(pivot_at(element, 2).get_uv(), std::make_pair(0.0, 1.0));
    EXPECT_EQ(pivot_at(element, 5).get_uv(), std::make_pair(0.5, 1.0));

    // Corners 0, 2, 6 and 8 of the larger grid become 0 to 3 again. The pivots are fetched anew
    // because the list was rebuilt.
    element.inumpivots = 2;
    element.rebuild_pivot_grid(false);
    ASSERT_EQ(element.pivots.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const kvn_keystone2pivot& pivot = pivot_at(element, i);
        EXPECT_NEAR(pivot.get_x(), corners[i][0], keystone_grid_tolerance);
        EXPECT_NEAR(pivot.get_y(), corners[i][1], keystone_grid_tolerance);
        EXPECT_NEAR(pivot.get_color().b, colours[i].b, keystone_grid_tolerance);
        EXPECT_NEAR(pivot.get_color().a, colours[i].a, keystone_grid_tolerance);
    }
}

// With k = height / width, 90 degrees takes (x, y) to (y * k, -x / k). At 1920 x 1080 k is 0.5625,
// so (0, 0.5) goes to (0.28125, 0).
TEST_F(KeystoneElementGrid, RotationTurnsThePivotsOnTheRenderAspect) {
    struct rotation_case {
        int width;
        int height;
        double x;
        double y;
        double want_x;
        double want_y;
    };
    // 90 degrees; the x axis is measured in heights, so a 16:9 layout
    // turns on an ellipse.
    const rotation_case cases[] = {
        {1000, 1000, 0.0, 0.5, 0.5, 0.0},
        {1920, 1080, 0.0, 0.5, 0.28125, 0.0},
        {1920, 1080, 0.5, 0.0, 0.0, -0.5 / 0.5625},
        {0, 0, 0.0, 0.5, 0.5, 0.0},  // no render size yet: as a square
    };
    for (const rotation_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " (" << c.x << ", " << c.y << ")");
        editor->size = {c.width, c.height};
        // A new element for each case: with applied_rotation already at 9000, a second
        // apply_rotation would leave the pivot where it is.
        kvn_keystone2element& element = make_element(2);
        kvn_keystone2pivot& pivot = pivot_at(element, 0);
        pivot.set_position_d({c.x, c.y});
        // The unit is a hundredth of a degree, so 9000 is the quarter turn the cases expect.
        element.frotation = 9000.0f;
        element.apply_rotation();
        EXPECT_NEAR(pivot.get_x(), c.want_x, keystone_grid_tolerance);
        EXPECT_NEAR(pivot.get_y(), c.want_y, keystone_grid_tolerance);
        EXPECT_EQ(element.applied_rotation, 9000.0f);
    }
}

TEST_F(KeystoneElementGrid, RotationBelowTheEpsilonAndRepeatedRotationDoNothing) {
    kvn_keystone2element& element = make_element(2);
    kvn_keystone2pivot& pivot = pivot_at(element, 0);
    element.frotation = 1e-20f;
    // New elements start dirty, so the flag is cleared to prove that a skipped rotation leaves it
    // alone.
    element.mesh_dirty = false;
    element.apply_rotation();
    EXPECT_EQ(element.applied_rotation, 0.0f);
    EXPECT_FALSE(element.is_mesh_dirty());
    element.frotation = 4500.0f;
    element.apply_rotation();
    const auto turned = position_of(pivot);
    element.apply_rotation();
    // Exact equality is meant: the second call has to leave the coordinates untouched, and even a
    // turn by a tiny remainder would fail.
    EXPECT_EQ(position_of(pivot), turned) << "the applied rotation is not applied again";
}

// The pivots are multiplied by iscale / applied_scale, which starts at 100. From 0.5, scale 50
// gives 0.25, and 200 then multiplies by 200 / 50 = 4 and gives 1.0.
TEST_F(KeystoneElementGrid, ScaleMultipliesByTheChangeAndNeverDividesByZero) {
    kvn_keystone2element& element = make_element(2);
    kvn_keystone2pivot& pivot = pivot_at(element, 3);
    element.iscale = 50;
    element.apply_scale();
    EXPECT_NEAR(pivot.get_x(), 0.25, keystone_grid_tolerance);
    EXPECT_EQ(element.applied_scale, 50);
    element.iscale = 200;
    element.apply_scale();
    EXPECT_NEAR(pivot.get_x(), 1.0, keystone_grid_tolerance);
    // Scale 0 would collapse the layout and divide by zero next time.
    element.iscale = 0;
    // The 0 is raised to 1 and written back to iscale, shrinking x from 1.0 to 0.005. Returning to
    // 100 multiplies by 100 / 1 and restores 0.5, which a collapse to 0 could not.
    element.apply_scale();
    EXPECT_EQ(element.iscale, 1);
    element.iscale = 100;
    element.apply_scale();
    EXPECT_NEAR(pivot.get_x(), 0.5, keystone_grid_tolerance);
    EXPECT_TRUE(std::isfinite(pivot.get_y()));
}

// Columns and rows count from 1 in an address, so the index is (col - 1) * 2 + (row - 1):
// col/2/row/1 gives 2. Malformed or out-of-range addresses yield an empty pointer.
TEST_F(KeystoneElementGrid, ColumnAndRowAddressesNameGridPivots) {
    kvn_keystone2element& element = make_element(2);
    struct address_case {
        const char* tokens;
        int index;  // -1: nothing
    };
    const address_case cases[] = {
        {"col/2/row/1", 2},  {"col/1/row/2", 1},
        {"col/2/row/2", 3},  {"col/3/row/1", -1},
        {"col/0/row/1", -1}, {"col/1/row/-1", -1},
        {"row/1/col/1", -1}, {"Col/1/Row/1", -1},  // the words keep their case
        {"col/x/row/1", -1}, {"col/1.5/row/1", -1},
        {"col/1/row", -1},   {"", -1},
    };
    for (const address_case& c : cases) {
        SCOPED_TRACE(c.tokens);
        // Resolving consumes tokens, so each case gets its own tokenizer.
        wxStringTokenizer tokens(c.tokens, "/");
        const kvn_wptr<kvn_widget> found = element.resolve_address(tokens);
        if (c.index < 0) {
            EXPECT_FALSE(found);
        } else {
            EXPECT_EQ(found.target(), static_cast<kvn_widget*>(&pivot_at(element, static_cast<std::size_t>(c.index))));
        }
    }
}

// On three pivots a side, right and left add or subtract 3, up and down add or subtract 1, modulo
// 9. Right from 7 gives 10, thus 1. Up from 8 gives 0, so running off a column's end also changes
// the column.
TEST_F(KeystoneElementGrid, ArrowKeysMoveTheSelectionAndWrap) {
    kvn_keystone2element& element = make_element(3);
    using grid_selection = kvn_selectablepivot<kvn_keystone2pivot>;
    using uv_selection = kvn_selectablepivot<kvn_keystone2pivot_uv>;
    struct move_case {
        int from;
        int key;
        int to;
    };
    const move_case cases[] = {
        {4, WXK_RIGHT, 7}, {4, WXK_LEFT, 1}, {4, WXK_UP, 5},    {4, WXK_DOWN, 3}, {0, WXK_LEFT, 6},
        {8, WXK_UP, 0},    {0, WXK_DOWN, 8}, {7, WXK_RIGHT, 1}, {4, 'A', 4},
    };
    for (const move_case& c : cases) {
        for (const bool in_uv : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.from << " key " << c.key << (in_uv ? " in the UV view" : ""));
            // The selections are shared state outside the element, one per pivot type. Both are
            // emptied so that no earlier case leaks into this one.
            grid_selection::deselect_all(true);
            uv_selection::deselect_all(true);
            kvn_keystone2pivot& start = pivot_at(element, static_cast<std::size_t>(c.from));
            if (in_uv) {
                // The UV view selects a pivot's uv handle, not the pivot, and the move has to stay
                // within that selection.
                uv_selection::select(&start.get_uv_handle(), true);
            } else {
                grid_selection::select(&start, true);
            }
            element.move_pivot_selection(c.key, in_uv);
            // Looks at all nine pivots, so a start left selected or an extra one selected fails as
            // well as a missing target.
            for (int i = 0; i < 9; ++i) {
                kvn_keystone2pivot& pivot = pivot_at(element, static_cast<std::size_t>(i));
                const bool selected =
                    in_uv ? uv_selection::is_selected(&pivot.get_uv_handle()) : grid_selection::is_selected(&pivot);
                EXPECT_EQ(selected, i == c.to) << "pivot " << i;
            }
        }
    }
    // Two selected pivots move together.
    grid_selection::deselect_all(true);
    // Passing false adds to the selection, so both pivots are held when the key arrives.
    grid_selection::select(&pivot_at(element, 0), false);
    grid_selection::select(&pivot_at(element, 1), false);
    element.move_pivot_selection(WXK_RIGHT, false);
    EXPECT_TRUE(grid_selection::is_selected(&pivot_at(element, 3)));
    EXPECT_TRUE(grid_selection::is_selected(&pivot_at(element, 4)));
    // Pivot 0 is no target of this move, 0 and 1 going to 3 and 4, so it must have been dropped.
    EXPECT_FALSE(grid_selection::is_selected(&pivot_at(element, 0)));
}

}  // namespace
