// The navigator's view: zoom and offsets from the visible part, the zoom
// limits, the buttons and the wheel, dragging the marked part, a drawn
// rectangle becoming the view, and a navigator not drawn yet.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <wx/event.h>

#include "foundation/config/kvn_config.h"
#include "kvn_navigator_fixture.h"
#include "support/kvn_scoped_install.h"
#include "support/kvn_scratch_config.h"

namespace {

using kvn_test::drag;
using kvn_test::expect_rect_near;
using kvn_test::mouse;

using Navigator = kvn_test::navigator_test;

// Views are fractions of the full area, so this one shows everything and corresponds to zoom 1
// with no offset.
const kvn_rect whole_area{0.0f, 0.0f, 1.0f, 1.0f};

// With a delta of 120, a rotation of 120 or -120 is one notch and 0 is none.
wxMouseEvent navigator_wheel(int rotation) {
    wxMouseEvent event(wxEVT_MOUSEWHEEL);
    event.m_wheelRotation = rotation;
    event.m_wheelDelta = 120;
    return event;
}

TEST_F(Navigator, FreshNavigatorShowsTheWholeAreaWithTheIdentityTransform) {
    // Built directly, because make_navigator would also place it and call update; here the
    // constructor's own values are checked.
    auto fresh = std::make_unique<kvn_test::open_navigator>();
    EXPECT_EQ(fresh->get_type_id(), 39);
    expect_rect_near(fresh->get_view(), whole_area, 0.0f);
    expect_rect_near(fresh->get_view_clamped(), whole_area, 0.0f);
    expect_rect_near(fresh->get_full_area(), whole_area, 0.0f);
    expect_rect_near(fresh->get_view_screen(), kvn_rect(), 0.0f);  // not drawn yet
    EXPECT_EQ(fresh->get_zoom(), 1.0f);
    EXPECT_EQ(fresh->get_offset_x(), 0.0);
    EXPECT_EQ(fresh->get_offset_y(), 0.0);
    EXPECT_TRUE(fresh->undo_enabled);
    EXPECT_EQ(fresh->states(), 0u);
}

TEST_F(Navigator, ViewGivesZoomAndOffsets) {
    struct view_case {
        const char* what;
        kvn_rect view;
        float zoom;
        double offset_x;
        double offset_y;
    };
    // The expected values follow zoom = 1 / longer side, held to 0.1..100, and offset = (0.5 -
    // centre) * zoom. The lower left quarter has its centre at 0.25 and zoom 2, giving 0.5. An
    // extent of 11 would give about 0.09 and is raised to 0.1; no extent at all ends at 100, with
    // offsets of 0.5 * 100 = 50.
    const std::vector<view_case> cases = {
        {"centred half", {0.25f, 0.25f, 0.75f, 0.75f}, 2.0f, 0.0, 0.0},
        {"lower left quarter", {0.0f, 0.0f, 0.5f, 0.5f}, 2.0f, 0.5, 0.5},
        {"the longer side counts", {0.0f, 0.0f, 1.0f, 0.5f}, 1.0f, 0.0, 0.25},
        {"narrower than the limit", {0.5f, 0.5f, 0.501f, 0.501f}, 100.0f, -0.05, -0.05},
        {"wider than the limit", {-5.0f, -5.0f, 6.0f, 6.0f}, 0.1f, 0.0, 0.0},
        {"no extent", {0.0f, 0.0f, 0.0f, 0.0f}, 100.0f, 50.0, 50.0},
    };
    kvn_test::open_navigator& n = make_navigator();
    for (const view_case& c : cases) {
        SCOPED_TRACE(c.what);
        n.set_view(c.view);
        // set_view only stores the rectangle; zoom, offsets and the marked part on the screen are
        // derived by update.
        n.update();
        EXPECT_FLOAT_EQ(n.get_zoom(), c.zoom);
        EXPECT_NEAR(n.get_offset_x(), c.offset_x, 1e-4);
        EXPECT_NEAR(n.get_offset_y(), c.offset_y, 1e-4);
    }
}

TEST_F(Navigator, MarkedPartIsTheClampedViewOnTheScreen) {
    kvn_test::open_navigator& n = make_navigator();  // 100..300 both ways
    // The view may reach beyond the area, but only its part within 0..1 is marked. At 200 pixels a
    // unit from 100, x 0..0.5 becomes 100..200 and y 0.25..1 becomes 150..300.
    n.set_view(kvn_rect(-0.5f, 0.25f, 0.5f, 1.5f));
    n.update();
    expect_rect_near(n.get_view_clamped(), kvn_rect(0.0f, 0.25f, 0.5f, 1.0f), 0.0f);
    expect_rect_near(n.get_view_screen(), kvn_rect(100.0f, 150.0f, 200.0f, 300.0f), 1e-4f);
}

TEST_F(Navigator, ZoomStepsStopAtTheirLimits) {
    struct zoom_case {
        const char* what;
        kvn_rect view;
        bool in;
        kvn_rect after;
    };
    // A step moves every side by a tenth of the extent along its own axis: width 1 by 0.1, height
    // 2 by 0.2. The width alone is tested against the limits, before the step, and both limit
    // values still allow one. A width of 20 may therefore grow to 24, while 20.5 is refused
    // although the height is 1.
    const std::vector<zoom_case> cases = {
        {"in", {0.0f, 0.0f, 1.0f, 2.0f}, true, {0.1f, 0.2f, 0.9f, 1.8f}},
        {"out", {0.0f, 0.0f, 1.0f, 1.0f}, false, {-0.1f, -0.1f, 1.1f, 1.1f}},
        {"in at width 0.05", {0.0f, 0.0f, 0.05f, 0.05f}, true, {0.005f, 0.005f, 0.045f, 0.045f}},
        {"in below width 0.05", {0.2f, 0.2f, 0.24f, 0.24f}, true, {0.2f, 0.2f, 0.24f, 0.24f}},
        {"out at width 20", {0.0f, 0.0f, 20.0f, 20.0f}, false, {-2.0f, -2.0f, 22.0f, 22.0f}},
        {"out above width 20", {-10.0f, 0.0f, 10.5f, 1.0f}, false, {-10.0f, 0.0f, 10.5f, 1.0f}},
    };
    kvn_test::open_navigator& n = make_navigator();
    for (const zoom_case& c : cases) {
        SCOPED_TRACE(c.what);
        n.set_view(c.view);
        n.zoom_step(c.in);
        expect_rect_near(n.get_view(), c.after, 1e-6f);
    }
    // A refused step leaves the derived fields alone too (no update).
    n.set_view(kvn_rect(0.2f, 0.2f, 0.24f, 0.24f));
    // Derives zoom 1 / 0.04 = 25. The next view is set without an update and would give 1 / 0.5 =
    // 2, so still reading 25 after the refused step proves that nothing was derived again.
    n.update();
    n.set_view(kvn_rect(0.0f, 0.0f, 0.01f, 0.5f));
    n.zoom_step(true);
    EXPECT_FLOAT_EQ(n.get_zoom(), 25.0f);

    n.set_view(whole_area);
    // Takes a quarter of the extent off each side, leaving 0.25..0.75, and updates by itself.
    n.zoom_by(0.25f);  // no limits
    expect_rect_near(n.get_view(), kvn_rect(0.25f, 0.25f, 0.75f, 0.75f), 1e-6f);
    EXPECT_FLOAT_EQ(n.get_zoom(), 2.0f);
    // Leaves 0.0002 of the width 0.5, which is 0.0001. The view may shrink that far, but the
    // derived zoom of 10000 is held at 100.
    n.zoom_by(0.4999f);
    EXPECT_FLOAT_EQ(n.get_zoom(), 100.0f);
    n.reset_view();
    expect_rect_near(n.get_view(), whole_area, 0.0f);
    EXPECT_FLOAT_EQ(n.get_zoom(), 1.0f);
}

TEST_F(Navigator, ButtonsMoveAndZoomTheViewByTheirIndex) {
    struct button_case {
        std::size_t button;  // drawing order: left, right, up, down, zoom in, zoom out
        std::int32_t index;
        kvn_rect after;  // from (0.2, 0.4, 0.6, 0.6)
    };
    // A move shifts the view by a tenth of its extent, here 0.04 in x and 0.02 in y, and keeps its
    // size; zooming moves each side by the same amounts. The indices do not run in drawing order:
    // 28 comes before 27, and 29 lowers y while 30 raises it.
    const std::vector<button_case> cases = {
        {0, 28, {0.16f, 0.4f, 0.56f, 0.6f}},   {1, 27, {0.24f, 0.4f, 0.64f, 0.6f}},
        {2, 29, {0.2f, 0.38f, 0.6f, 0.58f}},   {3, 30, {0.2f, 0.42f, 0.6f, 0.62f}},
        {4, 25, {0.24f, 0.42f, 0.56f, 0.58f}}, {5, 26, {0.16f, 0.38f, 0.64f, 0.62f}},
    };
    kvn_test::open_navigator& n = make_navigator();
    // Direction codes in drawing order, which is not their numeric order.
    const std::vector<std::int32_t> directions = {3, 2, 0, 1};
    for (std::size_t i = 0; i < directions.size(); ++i) EXPECT_EQ(n.arrows()[i]->get_direction(), directions[i]);
    for (const button_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.index);
        kvn_button* button = n.buttons()[c.button];
        EXPECT_EQ(button->get_target_index(), c.index);
        // The navigator is the target of its own buttons, so a click comes back to it as a
        // notification carrying the button's index.
        EXPECT_TRUE(button->get_target() == n.self());
        // Every case starts from the same view, so the results do not build on each other.
        n.set_view(kvn_rect(0.2f, 0.4f, 0.6f, 0.6f));
        n.update();
        // Through the button, as a click delivers it: only the release acts.
        button->handle_mouseevent(mouse(kvn_mouse_kind::press, 5, 5));
        expect_rect_near(n.get_view(), kvn_rect(0.2f, 0.4f, 0.6f, 0.6f), 0.0f);
        button->handle_mouseevent(mouse(kvn_mouse_kind::release, 5, 5));
        expect_rect_near(n.get_view(), c.after, 1e-6f);
    }
}

TEST_F(Navigator, ReleaseUnderAnyIndexUpdatesAndOtherKindsAreIgnored) {
    kvn_test::open_navigator& n = make_navigator();
    n.set_view(kvn_rect(0.0f, 0.0f, 0.5f, 0.5f));  // zoom not yet derived
    // Index 25 would zoom in on a release. As a press it must not even trigger an update, so the
    // zoom stays at the 1 derived by make_navigator.
    n.receive_notification(t_widget_notification{25.0f, 0.0f, 0.0f, static_cast<float>(kvn_mouse_kind::press)});
    EXPECT_FLOAT_EQ(n.get_zoom(), 1.0f);
    EXPECT_EQ(n.states(), 0u);
    // No button has index 99, so the view stays put, yet the release still derives zoom 1 / 0.5 =
    // 2 and adds a state.
    n.receive_notification(t_widget_notification{99.0f, 0.0f, 0.0f, static_cast<float>(kvn_mouse_kind::release)});
    expect_rect_near(n.get_view(), kvn_rect(0.0f, 0.0f, 0.5f, 0.5f), 0.0f);
    EXPECT_FLOAT_EQ(n.get_zoom(), 2.0f);
    EXPECT_EQ(n.states(), 1u) << "recorded all the same";
}

TEST_F(Navigator, WheelZoomsWhileHoveredAndTheSettingReversesIt) {
    struct wheel_case {
        int rotation;
        bool reversed;
        float width_after;  // from width 1
    };
    // One notch is one zoom step: a tenth off or onto each side turns width 1 into 0.8 or 1.2.
    // Without rotation neither setting may change the view.
    const std::vector<wheel_case> cases = {
        {120, false, 0.8f}, {-120, false, 1.2f}, {120, true, 1.2f},
        {-120, true, 0.8f}, {0, false, 1.0f},    {0, true, 1.0f},
    };
    // Declared before the install, so it is destroyed after it and stays valid for as long as it
    // is installed.
    kvn_test::scratch_config config;
    const kvn_scoped_install<kvn_config> config_installed(*config);
    kvn_test::open_navigator& n = make_navigator();
    auto& receiver = static_cast<kvn_navigator::mouse_receiver&>(n);
    for (const wheel_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rotation << (c.reversed ? " reversed" : ""));
        config->set_bool("/windows/misc/", "reverse_mousewheel", c.reversed);
        n.reset_view();
        // Even an event without rotation counts as consumed.
        EXPECT_EQ(receiver.handle_event(navigator_wheel(c.rotation)), t_eventreceiver_event_result::event_consumed);
        EXPECT_NEAR(n.get_view().width(), c.width_after, 1e-6f);
    }
    config->set_bool("/windows/misc/", "reverse_mousewheel", false);
    EXPECT_EQ(n.states(), 0u) << "wheel steps record nothing";

    // Hovering claims the exclusive place among the receivers and leaving gives it up.
    n.handle_mouseevent(mouse(kvn_mouse_kind::hover, 200, 200));
    EXPECT_TRUE(receiver.has_exclusive());
    n.handle_mouseevent(mouse(kvn_mouse_kind::leave, 400, 200));
    EXPECT_FALSE(receiver.has_exclusive());
    EXPECT_TRUE(kvn_navigator::mouse_receiver::exclusive_queue().empty());
    // Destroyed while the pointer is over it: no receiver is left behind.
    n.handle_mouseevent(mouse(kvn_mouse_kind::hover, 200, 200));
    // From here n and receiver refer to a destroyed object, so only the static queue may be looked
    // at.
    navigator.reset();
    EXPECT_TRUE(kvn_navigator::mouse_receiver::exclusive_queue().empty());
}

TEST_F(Navigator, DraggingTheMarkedPartMovesTheView) {
    kvn_test::open_navigator& n = make_navigator();  // 200 pixels a unit
    n.set_view(kvn_rect(0.25f, 0.25f, 0.75f, 0.75f));
    n.update();  // marked 150..250 both ways
    // The press lies inside the marked part, and that part is not the whole area; both are needed
    // for a press to grab the view.
    n.handle_mouseevent(mouse(kvn_mouse_kind::press, 200, 200));
    EXPECT_TRUE(n.is_dragging_view());
    // The pointer moved by (40, -20) pixels, which at 200 pixels a unit shifts the view by (0.2,
    // -0.1).
    n.handle_mouseevent(mouse(kvn_mouse_kind::drag, 240, 180));
    expect_rect_near(n.get_view(), kvn_rect(0.45f, 0.15f, 0.95f, 0.65f), 1e-6f);
    // The shift is (300 - 200) / 200 = 0.5 from the view held at the press, so x1 is 0.25 + 0.5 =
    // 0.75. Adding it to the already moved view would give 0.95.
    n.handle_mouseevent(mouse(kvn_mouse_kind::drag, 300, 200));  // from the press, not the last move
    expect_rect_near(n.get_view(), kvn_rect(0.75f, 0.25f, 1.25f, 0.75f), 1e-6f);
    // The view now runs past the right edge to 1.25; its mark is cut off at the area's edge, pixel
    // 300.
    expect_rect_near(n.get_view_screen(), kvn_rect(250.0f, 150.0f, 300.0f, 250.0f), 1e-4f);
    n.handle_mouseevent(mouse(kvn_mouse_kind::release, 300, 200));
    expect_rect_near(n.get_view(), kvn_rect(0.75f, 0.25f, 1.25f, 0.75f), 1e-6f);  // not the dragged rectangle
    EXPECT_TRUE(n.is_dragging_view()) << "until the next press";

    // The owner's kind of drag: the content follows the pointer.
    n.set_view(kvn_rect(0.25f, 0.25f, 0.75f, 0.75f));
    // drag_view is handed get_zoom below, so zoom 2 has to be derived first.
    n.update();
    const kvn_rect content(0.0f, 0.0f, 400.0f, 400.0f);
    n.drag_view(mouse(kvn_mouse_kind::press, 100, 100), n.get_zoom(), content, -1.0f, -1.0f);
    // 80 of 400 pixels at zoom 2 are 0.2 / 2 = 0.1 units. The factor -1 moves the view against the
    // pointer, from 0.25 to 0.15.
    n.drag_view(mouse(kvn_mouse_kind::drag, 180, 100), n.get_zoom(), content, -1.0f, -1.0f);
    expect_rect_near(n.get_view(), kvn_rect(0.15f, 0.25f, 0.65f, 0.75f), 1e-6f);
}

TEST_F(Navigator, PressOnTheWholeAreaDrawsARectangleThatBecomesTheView) {
    kvn_test::open_navigator& n = make_navigator();  // view is the whole area
    n.handle_mouseevent(mouse(kvn_mouse_kind::press, 200, 200));
    EXPECT_FALSE(n.is_dragging_view()) << "inside the marked part, but it is everything";
    n.handle_mouseevent(mouse(kvn_mouse_kind::drag, 120, 140));
    expect_rect_near(n.get_view(), whole_area, 0.0f);  // not before the release
    n.handle_mouseevent(mouse(kvn_mouse_kind::release, 120, 140));
    // Pixels 120..200 x 140..200 on an area starting at 100 with 200 pixels a unit; the longer
    // side of 0.4 gives zoom 2.5.
    expect_rect_near(n.get_view(), kvn_rect(0.1f, 0.2f, 0.5f, 0.5f), 1e-6f);
    EXPECT_FLOAT_EQ(n.get_zoom(), 2.5f);

    // Outside the marked part a press starts a rectangle too.
    drag(n, {{290, 290}, {250, 210}});
    expect_rect_near(n.get_view(), kvn_rect(0.75f, 0.55f, 0.95f, 0.95f), 1e-6f);
    EXPECT_FALSE(n.is_dragging_view());

    // A double click brings the whole area back.
    n.handle_mouseevent(mouse(kvn_mouse_kind::double_click, 200, 200));
    expect_rect_near(n.get_view(), whole_area, 0.0f);
}

TEST_F(Navigator, ClickWithoutDragMakesAOnePixelViewAtTheZoomLimit) {
    kvn_test::open_navigator& n = make_navigator();
    // A single point makes the helper send a press and a release with no move between them.
    drag(n, {{150, 160}});
    // One pixel is 1 / 200 = 0.005 units. That would be zoom 200, so the limit of 100 applies
    // while the view itself keeps its size.
    expect_rect_near(n.get_view(), kvn_rect(0.25f, 0.3f, 0.255f, 0.305f), 1e-6f);
    EXPECT_FLOAT_EQ(n.get_zoom(), 100.0f);
    EXPECT_EQ(n.states(), 0u);
}

TEST_F(Navigator, NotDrawnYetDividesByNothing) {
    auto fresh = std::make_unique<kvn_test::open_navigator>();  // no screen rectangle
    fresh->set_view(kvn_rect(0.25f, 0.25f, 0.75f, 0.75f));
    fresh->update();
    expect_rect_near(fresh->get_view_screen(), kvn_rect(), 0.0f);

    // The content rectangle passed here has no extent, so the later move of (30, 40) pixels cannot
    // be turned into a share of it and the view must stay.
    fresh->drag_view(mouse(kvn_mouse_kind::press, 0, 0), 1.0f, fresh->get_screen_rect(), 1.0f, 1.0f);
    fresh->drag_view(mouse(kvn_mouse_kind::drag, 30, 40), 1.0f, fresh->get_screen_rect(), 1.0f, 1.0f);
    expect_rect_near(fresh->get_view(), kvn_rect(0.25f, 0.25f, 0.75f, 0.75f), 0.0f);

    // A drawn rectangle has nothing to be mapped through: the view it gives
    // is the unmapped (empty) rectangle, held at the zoom limit.
    drag(*fresh, {{10, 10}, {60, 90}});
    expect_rect_near(fresh->get_drag_rect(), kvn_rect(), 0.0f);
    expect_rect_near(fresh->get_view(), kvn_rect(), 0.0f);
    expect_rect_near(fresh->get_view_screen(), kvn_rect(), 0.0f);
    // Same outcome as the view without extent: the zoom is capped at 100 instead of dividing by
    // zero, which keeps the offsets finite.
    EXPECT_FLOAT_EQ(fresh->get_zoom(), 100.0f);
    EXPECT_TRUE(std::isfinite(fresh->get_offset_x()));
    EXPECT_TRUE(std::isfinite(fresh->get_offset_y()));
}

}  // namespace
