// Scrollbar measures: the thumb size a page gives, the arrows that only
// bars longer than 150 pixels have, drags (a full thumb and a bar not yet
// drawn do not move) and the wheel step.
#include <gtest/gtest.h>

#include <vector>

#include "widgetkinds/kvn_scrollbar_geometry.h"

namespace {

TEST(ScrollbarGeometry, PageSetsTheThumbSize) {
    struct page_case {
        int visible;
        int total;
        float thumb;
    };
    const std::vector<page_case> cases = {
        {30, 100, 0.3f}, {5, 100, 0.1f}, {200, 100, 1.0f}, {0, 100, 0.7f},
        {-4, 100, 0.7f}, {10, 0, 0.7f},  {10, -5, 0.7f},
    };
    for (const page_case& c : cases)
        EXPECT_FLOAT_EQ(kvn_scrollbar_geometry::thumb_size_for_page(0.7f, c.visible, c.total), c.thumb)
            << c.visible << " of " << c.total;
}

TEST(ScrollbarGeometry, ArrowsOnlyAbove150Pixels) {
    const kvn_scrollbar_geometry short_bar{150.0f, 1.5f};
    EXPECT_FLOAT_EQ(short_bar.arrow_size(), 0.0f);
    EXPECT_FLOAT_EQ(short_bar.track_length(), 150.0f);
    const kvn_scrollbar_geometry long_bar{151.0f, 1.5f};
    EXPECT_FLOAT_EQ(long_bar.arrow_size(), 48.0f);
    EXPECT_FLOAT_EQ(long_bar.track_length(), 151.0f - 96.0f);
    // Half a track: the thumb of half the track starts a quarter in.
    const kvn_scrollbar_geometry bar{264.0f, 1.0f};
    EXPECT_FLOAT_EQ(bar.thumb_start(0.5f, 0.5f), 32.0f + 50.0f);
}

TEST(ScrollbarGeometry, DragsMoveByThePixelsOfTheFreeTrack) {
    const kvn_scrollbar_geometry bar{264.0f, 1.0f};  // a 200-pixel track
    EXPECT_FLOAT_EQ(bar.drag_value(0.2f, 150.0, 100.0, 0.5f), 0.7f);
    EXPECT_FLOAT_EQ(bar.drag_value(0.2f, 150.0, 100.0, 1.0f), 0.2f) << "a full thumb does not move";
    const kvn_scrollbar_geometry undrawn{0.0f, 1.0f};
    EXPECT_FLOAT_EQ(undrawn.drag_value(0.2f, 150.0, 100.0, 0.5f), 0.2f) << "no screen rectangle yet";
    const kvn_scrollbar_geometry crowded{160.0f, 3.0f};  // arrows longer than the bar
    EXPECT_FLOAT_EQ(crowded.track_length(), 0.0f);
    EXPECT_FLOAT_EQ(crowded.drag_value(0.2f, 150.0, 100.0, 0.5f), 0.2f);
}

TEST(ScrollbarGeometry, WheelNotchMovesATenthOfTheFreeTrack) {
    EXPECT_FLOAT_EQ(kvn_scrollbar_geometry::wheel_step(0.5f), 0.05f);
    EXPECT_FLOAT_EQ(kvn_scrollbar_geometry::wheel_step(1.0f), 0.0f);
}

}  // namespace
