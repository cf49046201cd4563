// The draggeable area: the dragged rectangle in pixels and mapped onto the
// box, normalised whichever way the drag goes; every mouse event reaching
// the target; and an area not drawn yet, which has nothing to map from.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kvn_navigator_fixture.h"

namespace {

using kvn_test::drag;
using kvn_test::expect_rect_near;
using kvn_test::mouse;

using DraggeableArea = kvn_test::navigator_test;

// The area is placed over pixels 100..300 x 50..150, so pixel 150 maps to (150 - 100) / 200 * 2 =
// 0.5 and pixel 100 to (100 - 50) / 100 = 0.5. The far corner lies one pixel on, so a bare click
// still has an extent.
TEST_F(DraggeableArea, PressMakesOnePixelRectangleThatReleaseKeeps) {
    kvn_draggeablearea& a = make_area();
    EXPECT_EQ(a.get_type_id(), 58);
    a.handle_mouseevent(mouse(kvn_mouse_kind::press, 150, 100));
    expect_rect_near(a.get_drag_rect_px(), kvn_rect(150.0f, 100.0f, 151.0f, 101.0f), 0.0f);
    // Box (0, 0, 2, 1) over 200 x 100 pixels: 0.01 units a pixel.
    expect_rect_near(a.get_drag_rect(), kvn_rect(0.5f, 0.5f, 0.51f, 0.51f), 1e-6f);
    EXPECT_TRUE(a.is_active());

    a.handle_mouseevent(mouse(kvn_mouse_kind::release, 150, 100));
    expect_rect_near(a.get_drag_rect_px(), kvn_rect(150.0f, 100.0f, 151.0f, 101.0f), 0.0f);
    EXPECT_FALSE(a.is_active());
}

TEST_F(DraggeableArea, DragsEveryWayGiveTheSameNormalisedRectangle) {
    struct drag_case {
        const char* what;
        std::pair<int, int> from;
        std::pair<int, int> to;
    };
    // Each case names two opposite corners of the same rectangle, so a single expectation serves
    // all four.
    const std::vector<drag_case> cases = {
        {"lower left to upper right", {120, 60}, {220, 130}},
        {"upper right to lower left", {220, 130}, {120, 60}},
        {"upper left to lower right", {120, 130}, {220, 60}},
        {"lower right to upper left", {220, 60}, {120, 130}},
    };
    kvn_draggeablearea& a = make_area();
    // The cases share one area, so each press also has to discard the rectangle left by the case
    // before.
    for (const drag_case& c : cases) {
        SCOPED_TRACE(c.what);
        // The middle point lies inside the final rectangle; only the press and the latest point
        // may decide the result.
        drag(a, {c.from, {170, 90}, c.to});
        expect_rect_near(a.get_drag_rect_px(), kvn_rect(120.0f, 60.0f, 220.0f, 130.0f), 0.0f);
        // From pixels: (120 - 100) / 200 * 2 = 0.2 and (60 - 50) / 100 = 0.1 for the lower left,
        // likewise 1.2 and 0.8 for the upper right.
        expect_rect_near(a.get_drag_rect(), kvn_rect(0.2f, 0.1f, 1.2f, 0.8f), 1e-6f);
    }
}

TEST_F(DraggeableArea, EveryKindReachesTheTargetAndOnlyDragKindsChangeTheRectangle) {
    kvn_draggeablearea& a = make_area();
    drag(a, {{120, 60}, {220, 130}});
    const std::vector<int> kinds = {kvn_mouse_kind::hover,        kvn_mouse_kind::leave,
                                    kvn_mouse_kind::double_click, kvn_mouse_kind::other_pressed,
                                    kvn_mouse_kind::right_press,  kvn_mouse_kind::right_release};
    // Drops what the drag itself reported, so that entry i belongs to kinds[i].
    owner->heard.clear();
    // The point (290, 140) lies outside the dragged rectangle, so a kind that wrongly moved a
    // corner would show.
    for (const int kind : kinds) a.handle_mouseevent(mouse(kind, 290, 140));
    expect_rect_near(a.get_drag_rect_px(), kvn_rect(120.0f, 60.0f, 220.0f, 130.0f), 0.0f);
    // Fatal on a mismatch, because the loop below indexes heard by the positions in kinds.
    ASSERT_EQ(owner->heard.size(), kinds.size());
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const t_widget_notification& n = owner->heard[i];
        // The id is the index 7 that make_area passed to set_target; ids and kinds travel as
        // floats.
        EXPECT_EQ(n.id, 7.0f);
        EXPECT_EQ(n.value, 0.0f);
        EXPECT_EQ(n.spare, 0.0f);
        EXPECT_EQ(n.kind, static_cast<float>(kinds[i]));
    }
}

TEST_F(DraggeableArea, NotDrawnYetKeepsTheMappedRectangle) {
    kvn_test::placed_area& a = make_area();
    drag(a, {{120, 60}, {220, 130}});
    // A copy, to compare with after the area has been dragged again.
    const kvn_rect mapped = a.get_drag_rect();

    auto fresh = std::make_unique<kvn_test::placed_area>();  // screen rectangle all zero
    // The pixel rectangle needs only the mouse positions, so it is still followed; the mapped one
    // stays at its default.
    drag(*fresh, {{10, 20}, {40, 60}});
    expect_rect_near(fresh->get_drag_rect_px(), kvn_rect(10.0f, 20.0f, 40.0f, 60.0f), 0.0f);
    expect_rect_near(fresh->get_drag_rect(), kvn_rect(), 0.0f);

    // A rectangle without height (drawn squashed) keeps the last mapping.
    a.place(kvn_rect(100.0f, 50.0f, 300.0f, 50.0f));
    // The width is still 200 pixels, so x alone could be mapped to 0.5..1.0. Expecting the old
    // rectangle shows that the whole mapping is skipped, not just the axis without extent.
    drag(a, {{150, 50}, {200, 50}});
    expect_rect_near(a.get_drag_rect(), mapped, 0.0f);
    EXPECT_TRUE(std::isfinite(a.get_drag_rect().x1));
}

}  // namespace
