// The panel without drawing: the resizer's moves clamped between the
// owner's size and the maximum, with and without locks; the owner's sizes
// as the new minimum; apply_max_size and restore_initial_width; smooth
// scrolling over engine time; notifications passed on to the target.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "foundation/system/kvn_shell_state.h"
#include "widgetkinds/kvn_panel.h"
#include "widgets/kvn_main_frame_scope.h"
#include "widgets/kvn_value_fade.h"
#include "widgets/kvn_widget_test_support.h"

namespace {

// A panel with a listening owner as its target, inside the registry and main frame of the base
// fixture. The tests drive it through notifications and engine time, without mouse events or
// drawing.
class Panel : public kvn_test::with_main_frame<kvn_test::registry_test> {
protected:
    void SetUp() override {
        with_main_frame::SetUp();
        // A fatal assertion in the base only leaves the base's own SetUp, so it has to be checked
        // here before a panel is built on it.
        if (HasFatalFailure()) return;
        owner = std::make_unique<kvn_test::listening_owner>();
        panel = std::make_unique<kvn_panel>();
        // The owner must exist before this call. The 7 is the id under which the owner hears from
        // this panel.
        panel->set_target(owner->self(), 7);
    }
    void TearDown() override {
        // The panel goes before its target and before the registry it was built in. A test that
        // has already reset either pointer does no harm here, as resetting an empty one does
        // nothing.
        panel.reset();
        owner.reset();
        with_main_frame::TearDown();
    }
    // The resizer dragged to (x, y), as its mouse handling reports it.
    void drag_resizer_to(float x, float y) {
        // The position has to be set before the notification, because the panel reads the
        // resizer's place when it is told of the drag. Index 0 is the resizer and -1 in the last
        // field means a drag.
        panel->get_resizer().set_position_xy(x, y);
        panel->receive_notification({0.0f, 0.0f, 0.0f, -1.0f});
    }
    void frame_at(double ms) {
        // The time is set first, so that the update already works with the new value.
        kvn_shell::set_engine_time(ms);
        registry->frame_update();
    }

    std::unique_ptr<kvn_test::listening_owner> owner;
    std::unique_ptr<kvn_panel> panel;
};

TEST_F(Panel, ANewPanelIsAtTheTopWithAFortyPercentThumbAndTheDefaultLimits) {
    EXPECT_EQ(panel->get_type_id(), 24);
    EXPECT_FLOAT_EQ(panel->get_scroll_position(), 0.0f);
    // The scrollbar counts the other way round: scroll position = 1 - value, so the top of the
    // content is value 1.
    EXPECT_FLOAT_EQ(panel->get_scrollbar().get_value(), 1.0f);
    EXPECT_FLOAT_EQ(panel->get_scrollbar().get_thumb_size(), 0.4f);
    EXPECT_TRUE(panel->max_rect.equals(kvn_rect(-1000.0f, -1000.0f, 1000.0f, 1000.0f)));
    EXPECT_TRUE(panel->get_initial_rect().equals(kvn_rect()));
    EXPECT_TRUE(panel->show_scrollbar);
    EXPECT_FALSE(panel->lock_width || panel->lock_height);
    EXPECT_FALSE(kvn_pivot::is_selected(&panel->get_resizer())) << "the resizer stays out of the pivot selection";
}

TEST_F(Panel, ConstructionWithoutARegistryFailsWithTheOwnerRecordsMessage) {
    // The registry goes last, after the panel and the owner that were made while it existed. The
    // panel built in the lambda then finds none, and its constructor throws.
    panel.reset();
    owner.reset();
    registry.reset();
    EXPECT_EQ(kvn_test::runtime_error_text([] { kvn_panel orphan; }), "No strong pointer yet");
}

struct resize_case {
    const char* what;
    kvn_rect max_rect;
    bool lock_width;
    bool lock_height;
    float to_x, to_y;        // where the resizer is dragged
    float want_x2, want_y1;  // the panel's edges afterwards
};

// The owner's box is (0, 2, 5, 8), so x2 may lie between 5 and the maximum's x2, and y1 between
// the maximum's y1 and 2. With the usual limits a drag to x = 12 ends at 10 and one to x = 3 at 5.
// A locked direction keeps the owner's value wherever the resizer goes.
TEST_F(Panel, TheResizerIsClampedBetweenTheOwnersSizeAndTheMaximumAndHonoursTheLocks) {
    const kvn_rect limits(0.0f, -4.0f, 10.0f, 8.0f);
    const std::vector<resize_case> cases = {
        {"inside the limits", limits, false, false, 7.0f, 0.0f, 7.0f, 0.0f},
        {"left of the owner's x2", limits, false, false, 3.0f, 0.0f, 5.0f, 0.0f},
        {"beyond the maximum x2", limits, false, false, 12.0f, 0.0f, 10.0f, 0.0f},
        {"above the owner's y1", limits, false, false, 7.0f, 5.0f, 7.0f, 2.0f},
        {"below the maximum y1", limits, false, false, 7.0f, -9.0f, 7.0f, -4.0f},
        {"width locked", limits, true, false, 7.0f, 0.0f, 5.0f, 0.0f},
        {"height locked", limits, false, true, 7.0f, 0.0f, 7.0f, 2.0f},
        {"both locked", limits, true, true, 7.0f, 0.0f, 5.0f, 2.0f},
        // A maximum inside the owner's box: the bounds are taken in either
        // order.
        {"max x2 below the owner's, between", kvn_rect(0.0f, -4.0f, 3.0f, 8.0f), false, false, 4.0f, 0.0f, 4.0f, 0.0f},
        {"max x2 below the owner's, under", kvn_rect(0.0f, -4.0f, 3.0f, 8.0f), false, false, 1.0f, 0.0f, 3.0f, 0.0f},
        {"max y1 above the owner's, above", kvn_rect(0.0f, 6.0f, 10.0f, 8.0f), false, false, 7.0f, 9.0f, 7.0f, 6.0f},
    };
    for (const resize_case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one panel. Setting the box again gives each its own start and puts back
        // the minimum that the clamp works from.
        panel->set_bbox(kvn_rect(0.0f, 2.0f, 5.0f, 8.0f));
        panel->max_rect = c.max_rect;
        panel->lock_width = c.lock_width;
        panel->lock_height = c.lock_height;
        drag_resizer_to(c.to_x, c.to_y);
        EXPECT_TRUE(panel->get_bbox().equals(kvn_rect(0.0f, c.want_y1, c.want_x2, 8.0f)))
            << panel->get_bbox().x1 << " " << panel->get_bbox().y1 << " " << panel->get_bbox().x2 << " "
            << panel->get_bbox().y2;
        // The resizer was left at the place asked for, such as 12, and the panel has to move it
        // back to the clamped corner, here 10.
        EXPECT_FLOAT_EQ(panel->get_resizer().get_x(), c.want_x2) << "the handle stays on the corner";
        EXPECT_FLOAT_EQ(panel->get_resizer().get_y(), c.want_y1);
    }
}

TEST_F(Panel, OnlyAResizerDragResizesButEveryNotificationReachesTheTarget) {
    panel->set_bbox(kvn_rect(0.0f, 2.0f, 5.0f, 8.0f));
    panel->get_resizer().set_position_xy(7.0f, 0.0f);
    // Of the three notifications only the last has both the resizer's index and the drag kind. The
    // resizer already stands at (7, 0) during the first two, so its position alone does not resize
    // the panel.
    panel->receive_notification({0.0f, 0.5f, 0.0f, 0.0f});   // the resizer pressed
    panel->receive_notification({3.0f, 0.5f, 0.0f, -1.0f});  // another index
    EXPECT_TRUE(panel->get_bbox().equals(kvn_rect(0.0f, 2.0f, 5.0f, 8.0f)));
    panel->receive_notification({0.0f, 0.5f, 0.0f, -1.0f});
    EXPECT_FLOAT_EQ(panel->get_bbox().x2, 7.0f);
    ASSERT_EQ(owner->heard.size(), 3u);
    for (const auto& n : owner->heard) {
        // The owner hears its own id, 7, instead of the index 0 or 3 inside the panel, while the
        // kind in the last field is passed on unchanged.
        EXPECT_EQ(n.id, 7.0f);
        EXPECT_EQ(n.value, 0.0f);
    }
    EXPECT_EQ(owner->kinds(), (std::vector<float>{0.0f, -1.0f, -1.0f}));
}

// Two rectangles are followed here: the current box, which the user can enlarge, and the initial
// one, which is the least size a drag can reach. The drag to (9, -1) changes only the current box,
// to (1, -1, 9, 8).
TEST_F(Panel, TheOwnersSizesBecomeTheNewMinimumAndPutTheHandleOnTheLowerEdge) {
    panel->set_bbox(kvn_rect(1.0f, 2.0f, 5.0f, 8.0f));
    EXPECT_TRUE(panel->get_initial_rect().equals(kvn_rect(1.0f, 2.0f, 5.0f, 8.0f)));
    EXPECT_FLOAT_EQ(panel->get_resizer().get_y(), 2.0f);
    drag_resizer_to(9.0f, -1.0f);

    panel->set_x2(6.0f);  // the user's width goes, the user's height stays
    EXPECT_TRUE(panel->get_bbox().equals(kvn_rect(1.0f, -1.0f, 6.0f, 8.0f)));
    EXPECT_FLOAT_EQ(panel->get_initial_rect().x1, 1.0f);
    EXPECT_FLOAT_EQ(panel->get_initial_rect().x2, 6.0f);
    EXPECT_FLOAT_EQ(panel->get_initial_rect().y1, 2.0f) << "set_x2 leaves the height's minimum";
    EXPECT_FLOAT_EQ(panel->get_resizer().get_y(), -1.0f);

    // Unlike set_x2, this makes the height the user chose permanent: y1 = -1 replaces the owner's
    // 2 as the minimum.
    panel->set_y2(9.0f);  // the current lower edge becomes the minimum
    EXPECT_FLOAT_EQ(panel->get_initial_rect().y1, -1.0f);
    EXPECT_FLOAT_EQ(panel->get_initial_rect().y2, 9.0f);
    EXPECT_FLOAT_EQ(panel->get_bbox().y2, 9.0f);
    // Both coordinates fall short of the new minimum, so the drag ends at x2 = 6 and y1 = -1, the
    // values taken over by the two setters.
    drag_resizer_to(4.0f, 0.0f);
    EXPECT_FLOAT_EQ(panel->get_bbox().x2, 6.0f);
    EXPECT_FLOAT_EQ(panel->get_bbox().y1, -1.0f);
}

TEST_F(Panel, RestoreInitialWidthUndoesOnlyTheUsersWidth) {
    panel->set_bbox(kvn_rect(0.0f, 2.0f, 5.0f, 8.0f));
    EXPECT_TRUE(panel->is_initial_width());
    // The drag changes both directions, to x2 = 8 and y1 = 0. Restoring brings x2 back to 5 but
    // leaves y1 at 0, not at the owner's 2.
    drag_resizer_to(8.0f, 0.0f);
    EXPECT_FALSE(panel->is_initial_width());
    panel->restore_initial_width();
    EXPECT_TRUE(panel->is_initial_width());
    EXPECT_TRUE(panel->get_bbox().equals(kvn_rect(0.0f, 0.0f, 5.0f, 8.0f)));
}

TEST_F(Panel, ApplyMaxSizeKeepsTheUpperLeftCornerAndTakesTheMaximumsSize) {
    panel->set_bbox(kvn_rect(2.0f, 3.0f, 5.0f, 8.0f));
    // Only the size of this rectangle counts, 10 by 4, not its place. From the upper left corner
    // (2, 8) that gives x2 = 2 + 10 = 12 and y1 = 8 - 4 = 4.
    panel->max_rect = kvn_rect(0.0f, 0.0f, 10.0f, 4.0f);
    EXPECT_FLOAT_EQ(panel->apply_max_size(), 4.0f);
    EXPECT_TRUE(panel->get_bbox().equals(kvn_rect(2.0f, 4.0f, 12.0f, 8.0f)));
    EXPECT_FLOAT_EQ(panel->get_resizer().get_x(), 12.0f);
    EXPECT_FLOAT_EQ(panel->get_resizer().get_y(), 4.0f);
    EXPECT_FALSE(panel->is_initial_width());
}

// One scroll, with positions running from 0 at the top to 1 at the end of the content.
struct scroll_case {
    float from;  // scroll position before
    float to;    // asked for
    float half;  // position after 50 ms
    float end;   // position after 100 ms
};

// The target is clamped before the movement starts: going from 0 to 1.5 is at 0.5 halfway, not at
// 0.75. A target that is not a number leaves the position where it was.
TEST_F(Panel, ScrollToMovesLinearlyOverAHundredMillisecondsWithTheTargetClamped) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<scroll_case> cases = {
        {0.0f, 1.0f, 0.5f, 1.0f},     {0.0f, 1.5f, 0.5f, 1.0f}, {1.0f, -0.5f, 0.5f, 0.0f},
        {0.0f, 0.25f, 0.125f, 0.25f}, {0.4f, 0.4f, 0.4f, 0.4f}, {0.3f, nan, 0.3f, 0.3f},
    };
    // The frames below come at 1050 and 1100. A fade counted from 1000.4 would be at 0.496 instead
    // of 0.5 in the first case, which is outside the tolerance.
    double t = 1000.4;  // the fade starts at the whole millisecond, 1000
    for (const scroll_case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "from " << c.from << " to " << c.to);
        // This sets where the scroll starts, so it has to come before scroll_to.
        panel->get_scrollbar().setValue(1.0f - c.from);
        kvn_shell::set_engine_time(t);
        panel->scroll_to(c.to);
        frame_at(t - 0.4 + 50.0);
        EXPECT_NEAR(panel->get_scroll_position(), c.half, 1e-5);
        frame_at(t - 0.4 + 100.0);
        EXPECT_NEAR(panel->get_scroll_position(), c.end, 1e-6);
        EXPECT_FALSE(panel->get_scrollbar().get_value_fade().is_running());
        // The next case starts well after the 100 ms of this fade, and the engine time only moves
        // forward.
        t += 1000.0;
    }
}

TEST_F(Panel, ADestroyedPanelLeavesNoWidgetBehindAndItsTargetNeedNotOutliveIt) {
    panel->set_bbox(kvn_rect(0.0f, 2.0f, 5.0f, 8.0f));
    panel->scroll_to(1.0f);  // a fade in the middle of the registry's update list
    // Weak pointers do not keep the scrollbar and the resizer alive, so they show whether both
    // went with the panel.
    const kvn_wptr<kvn_widget> bar(&panel->get_scrollbar());
    const kvn_wptr<kvn_widget> handle(&panel->get_resizer());
    // The target goes first here, the reverse of TearDown. The drag must still resize the panel
    // although nobody is left to hear of it.
    owner.reset();
    drag_resizer_to(7.0f, 0.0f);  // no target any more: nothing to tell
    EXPECT_FLOAT_EQ(panel->get_bbox().x2, 7.0f);
    panel.reset();
    EXPECT_FALSE(bar);
    EXPECT_FALSE(handle);
    // The fade was still running when the panel was destroyed. One more update shows that the
    // registry no longer reaches for it.
    EXPECT_NO_THROW(frame_at(50.0));
}

}  // namespace
