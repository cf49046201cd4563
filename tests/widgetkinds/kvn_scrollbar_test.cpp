// The scrollbar widget: a drag moves it by the pointer's way over the
// thumb's travel (shorter by the arrows on bars longer than 150 pixels), a
// full thumb stays put, the wheel steps by a tenth of the travel only while
// the pointer is over it, and the target hears every value and mouse event.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/config/kvn_config.h"
#include "kvn_scrollbar_fixture.h"
#include "support/kvn_scoped_install.h"
#include "support/kvn_scratch_config.h"

namespace {

// Gives the tests their suite name. The base fixture builds a fresh bar and listening owner for
// each test and destroys the bar before the owner it targets.
class Scrollbar : public kvn_test::scrollbar_test {};

// A page of 50 in 100 makes the thumb half the track, which leaves the other half as travel. At
// 150 pixels the travel is 75, so a drag of 30 adds 0.4 to 0.2 and gives 0.6. At 151 pixels and a
// DPI scale of 1 the arrows take 64, the travel falls to 43.5 and the same drag gives about 0.89.
TEST_F(Scrollbar, DragMovesByThePointersWayOverTheThumbsTravel) {
    const double dpi = get_dpi_scale();
    struct drag_case {
        const char* what;
        bool horizontal;
        float extent;         // screen pixels along the bar
        double travel_track;  // the track the thumb runs on
    };
    const std::vector<drag_case> cases = {
        {"horizontal, 150 pixels: no arrows", true, 150.0f, 150.0},
        {"horizontal, 151 pixels: arrows", true, 151.0f, 151.0 - 64.0 * dpi},
        {"vertical, 300 pixels: arrows", false, 300.0f, 300.0 - 64.0 * dpi},
        {"vertical, 120 pixels", false, 120.0f, 120.0},
    };
    for (const drag_case& c : cases) {
        SCOPED_TRACE(c.what);
        bar->horizontal = c.horizontal;
        // Drags are measured against the screen rectangle, so it must be set before the press.
        // Both shapes contain the starting point (110, 60).
        bar->place(c.horizontal ? kvn_rect(100.0f, 50.0f, 100.0f + c.extent, 67.0f)
                                : kvn_rect(100.0f, 50.0f, 117.0f, 50.0f + c.extent));
        bar->set_page(50, 100);
        bar->setValue(0.2f);
        mouse(kvn_mouse_kind::hover, 110, 60);
        // One bar serves all the cases, so this also checks that the previous case's drag has
        // ended.
        EXPECT_FALSE(bar->is_moved());
        owner->heard.clear();
        mouse(kvn_mouse_kind::press, 110, 60);
        EXPECT_FLOAT_EQ(bar->get_value(), 0.2f) << "a press alone does not move the thumb";
        const double travel = 0.5 * c.travel_track;
        const int way = 30;  // pixels along the bar
        mouse(kvn_mouse_kind::drag, c.horizontal ? 110 + way : 110, c.horizontal ? 60 : 60 + way);
        EXPECT_NEAR(bar->get_value(), 0.2 + way / travel, 1e-5);
        EXPECT_TRUE(bar->is_moved()) << "the thumb darkens while dragged";
        // No travel here exceeds 150 pixels, so 1000 pixels overshoots either end.
        mouse(kvn_mouse_kind::drag, c.horizontal ? 110 + 1000 : 110, c.horizontal ? 60 : 60 + 1000);
        EXPECT_FLOAT_EQ(bar->get_value(), 1.0f) << "clamped at the end";
        mouse(kvn_mouse_kind::drag, c.horizontal ? 110 - 1000 : 110, c.horizontal ? 60 : 60 - 1000);
        EXPECT_FLOAT_EQ(bar->get_value(), 0.0f) << "clamped at the start";
        // The press gives 0 and each of the three drags gives 4, then -1. Clearing the list after
        // the hover keeps earlier notifications out.
        EXPECT_EQ(owner->kinds(), (std::vector<float>{0.0f, 4.0f, -1.0f, 4.0f, -1.0f, 4.0f, -1.0f}));
        mouse(kvn_mouse_kind::release, 900, 900);
        EXPECT_FLOAT_EQ(bar->get_value(), 0.0f) << "a release does not set the value at the pointer";
        mouse(kvn_mouse_kind::leave, 900, 900);
    }
}

// A page of 200 in 100 is capped to a thumb of 1.0, which leaves no travel to divide the pointer's
// way by, so the value must stay as it was.
TEST_F(Scrollbar, AFullThumbOrABarNotYetDrawnDoesNotMove) {
    bar->place(kvn_rect(0.0f, 0.0f, 17.0f, 300.0f));
    bar->set_page(200, 100);
    EXPECT_FLOAT_EQ(bar->get_thumb_size(), 1.0f);
    bar->setValue(0.4f);
    mouse(kvn_mouse_kind::press, 5, 100);
    mouse(kvn_mouse_kind::drag, 5, 250);
    EXPECT_FLOAT_EQ(bar->get_value(), 0.4f);

    bar->place(kvn_rect());
    // The thumb is now a tenth of the bar, so only the empty rectangle can be what holds the value
    // at 0.4.
    bar->set_page(10, 100);
    mouse(kvn_mouse_kind::press, 5, 100);
    mouse(kvn_mouse_kind::drag, 5, 250);
    EXPECT_FLOAT_EQ(bar->get_value(), 0.4f);
}

TEST_F(Scrollbar, WheelStepsATenthOfTheTravelOnlyWhileHovered) {
    kvn_test::scratch_config config;
    // Declared after the scratch config so that it is uninstalled before that config is destroyed.
    const kvn_scoped_install<kvn_config> config_installed(*config);
    bar->place(kvn_rect(0.0f, 0.0f, 17.0f, 300.0f));
    bar->set_page(50, 100);
    struct wheel_case {
        const char* what;
        int rotation;
        bool reversed;
        bool hovered;
        float value;
    };
    const std::vector<wheel_case> cases = {
        {"a notch up", 120, false, true, 0.55f}, {"a notch down", -120, false, true, 0.45f},
        {"reversed", 120, true, true, 0.45f},    {"not hovered", 120, false, false, 0.5f},
        {"no rotation", 0, false, true, 0.5f},
    };
    for (const wheel_case& c : cases) {
        SCOPED_TRACE(c.what);
        config->set_bool("/windows/misc/", "reverse_mousewheel", c.reversed);
        // The fixture's bar turns this flag into a hover time of 1 or 0, so no pointer event is
        // needed.
        bar->hovered = c.hovered;
        bar->setValue(0.5f);
        wheel(c.rotation);
        EXPECT_NEAR(bar->get_value(), c.value, 1e-6);
    }
    config->set_bool("/windows/misc/", "reverse_mousewheel", false);
    bar->hovered = true;
    // The thumb is still 0.5, so a notch adds 0.05 and would reach 1.04 without the clamp.
    bar->setValue(0.99f);
    wheel(120);
    EXPECT_FLOAT_EQ(bar->get_value(), 1.0f) << "clamped at the end";
}

TEST_F(Scrollbar, HoverTakesTheWheelLeavingGivesItUpAndADoubleClickKeepsTheValue) {
    bar->place(kvn_rect(0.0f, 0.0f, 17.0f, 300.0f));
    bar->setValue(0.3f);
    mouse(kvn_mouse_kind::hover, 5, 5);
    EXPECT_TRUE(static_cast<kvn_scrollbar::mouse_receiver&>(*bar).has_exclusive());
    mouse(kvn_mouse_kind::double_click, 5, 5);
    EXPECT_FLOAT_EQ(bar->get_value(), 0.3f);
    mouse(kvn_mouse_kind::leave, 5, 5);
    EXPECT_FALSE(static_cast<kvn_scrollbar::mouse_receiver&>(*bar).has_exclusive());
    EXPECT_EQ(bar->get_type_id(), 23);
}

}  // namespace
