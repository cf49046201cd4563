// A grid of warp elements: order and names of the cells, the texture range
// and place of each, and sizes outside 1..8.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keystone/kvn_keystone2element.h"
#include "keystone/kvn_keystone_element_fixture.h"
#include "keystone/kvn_keystone_grid.h"

namespace {

using kvn_test::keystone_element_test;
using keystone_grid_test = keystone_element_test;

TEST_F(keystone_grid_test, CellsGoColumnByColumnFromTheTopAndShowTheirShare) {
    const auto cells = kvn_keystone_grid::make_cells(editor->registry, *editor, 2, 3);
    ASSERT_EQ(cells.size(), 6u);
    struct cell_case {
        const char* name;
        t_kvn_keystone2element_base::rect4 texture;
        double x, y;
    };
    const float third = 1.0f / 3.0f;
    const std::vector<cell_case> want{
        {"Element 1", {0.0f, 2 * third, 0.5f, 1.0f}, 0.25, 5.0 / 6.0},
        {"Element 2", {0.0f, third, 0.5f, 2 * third}, 0.25, 0.5},
        {"Element 3", {0.0f, 0.0f, 0.5f, third}, 0.25, 1.0 / 6.0},
        {"Element 4", {0.5f, 2 * third, 1.0f, 1.0f}, 0.75, 5.0 / 6.0},
        {"Element 5", {0.5f, third, 1.0f, 2 * third}, 0.75, 0.5},
        {"Element 6", {0.5f, 0.0f, 1.0f, third}, 0.75, 1.0 / 6.0},
    };
    for (std::size_t i = 0; i < want.size(); ++i) {
        const kvn_keystone2element& cell = *cells[i];
        EXPECT_EQ(cell.keystone_element_name, want[i].name);
        for (std::size_t k = 0; k < 4; ++k) EXPECT_NEAR(cell.texture_rect[k], want[i].texture[k], 1e-6) << i;
        EXPECT_NEAR(cell.get_element_position().first, want[i].x, 1e-6) << i;
        EXPECT_NEAR(cell.get_element_position().second, want[i].y, 1e-6) << i;
        EXPECT_NEAR(cell.output_rect[2] - cell.output_rect[0], 0.5, 1e-6) << i;
        EXPECT_NEAR(cell.output_rect[3] - cell.output_rect[1], third, 1e-6) << i;
        EXPECT_EQ(cell.iprecision, 16);
        EXPECT_EQ(cell.pivots.size(), 4u);
        EXPECT_FALSE(editor->has_element(cell));
    }
}

TEST_F(keystone_grid_test, SizesOutsideOneToEightAreClamped) {
    EXPECT_EQ(kvn_keystone_grid::make_cells(editor->registry, *editor, 0, -3).size(), 1u);
    EXPECT_EQ(kvn_keystone_grid::make_cells(editor->registry, *editor, 9, 1).size(), 8u);
}

}  // namespace
