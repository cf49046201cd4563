// The editor's grid of warp elements: order and names of the cells, the
// texture range and place of each, and the list it leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keystone/elements/kvn_keystone2element.h"
#include "keystone/kvn_keystone2.h"
#include "keystone/kvn_keystone2_editor_fixture.h"

namespace {

using keystone_grid_test = kvn_test::keystone2_editor_test;

TEST_F(keystone_grid_test, CellsGoColumnByColumnFromTheTopAndShowTheirShare) {
    // This element must be gone afterwards. If create_grid appended to the list, the size would be
    // 7 instead of 6.
    keystone->append_element(keystone->create_default_element());
    keystone->create_grid(2, 3, false, false);
    const kvn_keystone_element_list& cells = keystone->elements();
    ASSERT_EQ(cells.size(), 6u) << "the grid replaces the list";
    struct cell_case {
        const char* name;
        t_kvn_keystone2element_base::rect4 texture;
        double x, y;
    };
    const float third = 1.0f / 3.0f;
    // Both v and y grow upwards, so the top row comes first with v 2/3..1. Each place is the
    // middle of the cell's texture range: (2/3 + 1) / 2 = 5/6.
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
        // Only the size of the output rectangle is checked here. It equals the cell's share of the
        // unit square, 1/2 by 1/3, while the place is held by the element position.
        EXPECT_NEAR(cell.output_rect[2] - cell.output_rect[0], 0.5, 1e-6) << i;
        EXPECT_NEAR(cell.output_rect[3] - cell.output_rect[1], third, 1e-6) << i;
        EXPECT_EQ(cell.iprecision, 16);
        // Two pivots per side make 2 * 2 = 4, the least that spans a cell's corners.
        EXPECT_EQ(cell.pivots.size(), 4u);
    }
}

}  // namespace
