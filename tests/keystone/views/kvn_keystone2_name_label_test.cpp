// The name label's rules: when it shows, its size, the corner pivots and
// the connector to the nearest one.
#include <gtest/gtest.h>

#include "keystone/views/kvn_keystone2_name_label.h"

namespace {

using label = kvn_keystone2_name_label;

TEST(NameLabel, LockShowsTheLabelOnlyOnHover) {
    struct shown_case {
        int mode;
        bool element_hovered, label_active, label_hovered, any_active;
        bool shown;
    };
    const shown_case cases[] = {
        {0, false, false, false, false, false}, {0, true, false, false, true, true},
        {0, false, true, false, true, true},    {0, false, false, true, false, true},
        {0, false, false, true, true, false},   {1, false, false, false, false, true},
        {2, false, false, false, true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(label::is_shown(c.mode, c.element_hovered, c.label_active, c.label_hovered, c.any_active), c.shown)
            << "mode " << c.mode << " element " << c.element_hovered << " active " << c.label_active << " hovered "
            << c.label_hovered << " any " << c.any_active;
    }
}

TEST(NameLabel, SizeAndCornerIndexes) {
    EXPECT_DOUBLE_EQ(label::size_pixels(1.0).x, 150.0);
    EXPECT_DOUBLE_EQ(label::size_pixels(1.0).y, 20.0);
    EXPECT_DOUBLE_EQ(label::size_pixels(2.0).x, 300.0);
    EXPECT_EQ(label::corner_indexes(2), (std::array<int, 4>{0, 1, 2, 3}));
    EXPECT_EQ(label::corner_indexes(3), (std::array<int, 4>{0, 2, 6, 8}));
    EXPECT_EQ(label::corner_indexes(8), (std::array<int, 4>{0, 7, 56, 63}));
}

TEST(NameLabel, ConnectorJoinsTheNearestCornersWhileApart) {
    const std::array<kvn_label_point, 4> pivots{{{-0.5, -0.5}, {-0.5, 0.5}, {0.5, -0.5}, {0.5, 0.5}}};
    const kvn_label_rect rect{0.0, 0.0, 0.3, 0.1};
    const kvn_label_rect element_screen{100, 100, 200, 200};

    // Above right of the element: label corner (x1, y1) to pivot 3.
    const auto line = label::connector(rect, {0.7, 0.8}, pivots, {250, 250, 300, 260}, element_screen);
    ASSERT_TRUE(line.has_value());
    EXPECT_DOUBLE_EQ(line->from.x, 0.7);
    EXPECT_DOUBLE_EQ(line->from.y, 0.8);
    EXPECT_DOUBLE_EQ(line->to.x, 0.5);
    EXPECT_DOUBLE_EQ(line->to.y, 0.5);

    // Below left: corner (x2, y2) is nearest to pivot 0.
    const auto below = label::connector(rect, {-0.9, -0.8}, pivots, {0, 0, 50, 10}, element_screen);
    ASSERT_TRUE(below.has_value());
    EXPECT_NEAR(below->from.x, -0.6, 1e-12);
    EXPECT_NEAR(below->from.y, -0.7, 1e-12);
    EXPECT_DOUBLE_EQ(below->to.x, -0.5);
    EXPECT_DOUBLE_EQ(below->to.y, -0.5);

    // Overlapping or touching screen rectangles: no line.
    EXPECT_FALSE(label::connector(rect, {0.7, 0.8}, pivots, {150, 150, 250, 250}, element_screen));
    EXPECT_FALSE(label::connector(rect, {0.7, 0.8}, pivots, {200, 120, 260, 130}, element_screen));
    // Equal distances: the first label corner, then the first pivot.
    const std::array<kvn_label_point, 4> same{{{1, 1}, {1, 1}, {1, 1}, {1, 1}}};
    const auto tie = label::connector({0, 0, 0, 0}, {0, 0}, same, {0, 0, 1, 1}, element_screen);
    ASSERT_TRUE(tie.has_value());
    EXPECT_DOUBLE_EQ(tie->from.x, 0.0);
}

}  // namespace
