// Mouse dispatch with synthetic pointer positions: the nearest widget under
// the pointer gets the event, a press reaches every other widget first, the
// pressed widget keeps the mouse until the release, a drag leaving the
// canvas ends the activity, the drop target below a dragged object, and
// edge dragging of resizable widgets.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "kvn_dispatch_test_support.h"
#include "kvn_main_frame_scope.h"
#include "kvn_widget_test_support.h"
#include "support/kvn_test_env.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/events/kvn_mouse_dispatch.h"
#include "widgets/pivots/kvn_edge_grab_cursor.h"

using kvn_test::event_log_entry;
using kvn_test::logging_widget;
using kvn_test::point_at;
using kvn_test::record_drawn;

namespace {

namespace mouse = kvn_mouse_kind;

// Sizes are in pixels. The rectangles drawn in these tests stay within 0..399 by 0..299, and most
// are much smaller, so a point such as (300, 250) can lie on the canvas with no widget under it.
constexpr int dispatch_canvas_w = 400;
constexpr int dispatch_canvas_h = 300;
// One of the kinds of objects dragged about the canvas, such as pivots.
constexpr int dragged_object_kind = kvn_widget_kind::first_dragged_object + 1;

// Widgets built by make() write into one shared log, so a test can compare the order of events
// across widgets as well as what one widget received. EdgeDrag reuses this fixture with a main
// frame added.
class MouseDispatch : public kvn_test::registry_test {
protected:
    // The canvas size, the recorded rectangles and the hovered widget are reached through free
    // functions, not through fixture members. They are set here so that a test starts with an
    // empty screen and its first event finds no earlier widget to send a leave to.
    void SetUp() override {
        registry_test::SetUp();
        kvn_shell::set_canvas_size(dispatch_canvas_w, dispatch_canvas_h);
        reset_screen_rects();
        track_hovered_widget({});
    }
    // Undoes the setup in reverse, with the base fixture last, so the drawn records are dropped
    // while the registry fixture is still in place.
    void TearDown() override {
        reset_screen_rects();
        kvn_shell::set_canvas_size(0, 0);
        registry_test::TearDown();
    }

    // The caller owns the widget. A test can therefore destroy one halfway through, as the test of
    // a vanished widget does with b.reset().
    std::unique_ptr<logging_widget> make(const char* name, int kind = kvn_widget_kind::panel) {
        return std::make_unique<logging_widget>(name, log, kind);
    }
    // Moves the pointer and dispatches one event there.
    void at(int x, int y, int button, int kind) {
        // The position must be set before the dispatch, because dispatch_mouse_event takes no
        // coordinates. In the other order the event would land where the pointer was before.
        point_at(x, y);
        dispatch_mouse_event(button, kind);
    }
    // Keeps the order of the log. A name that logged nothing gives an empty vector, so callers may
    // use back() only where that widget must have had an event.
    std::vector<event_log_entry> events_of(const std::string& widget) const {
        std::vector<event_log_entry> out;
        for (const auto& e : log) {
            if (e.widget == widget) out.push_back(e);
        }
        return out;
    }

    // As a fixture member the log outlives the widgets local to a test body, which write to it.
    std::vector<event_log_entry> log;
};

TEST_F(MouseDispatch, TheNearestWidgetUnderThePointerGetsTheEventWhateverTheDrawingOrder) {
    auto far = make("far");
    auto near = make("near");
    // The nearer widget is drawn first; the two overlap in 50..100.
    record_drawn(*near, kvn_rect(50, 50, 150, 150), 0.2);
    // A smaller depth is nearer: 0.2 beats 0.5. As far is recorded last, a dispatcher that picked
    // the latest drawing would choose it at (75, 75) and fail here.
    record_drawn(*far, kvn_rect(0, 0, 100, 100), 0.5);

    EXPECT_EQ(find_widgets_at_point(75, 75), (std::vector<std::uint32_t>{near->get_id(), far->get_id()}));
    struct point_case {
        int x, y;
        const char* receiver;  // null: nobody
    };
    // The last two hits sit on borders. (150, 150) is the far corner of near, so the upper bounds
    // belong to the rectangle. (100, 40) is on the right edge of far, but its y is below the 50
    // where near begins, so far gets it.
    for (const point_case c : {point_case{75, 75, "near"}, point_case{25, 25, "far"}, point_case{150, 150, "near"},
                               point_case{100, 40, "far"}, point_case{300, 250, nullptr}}) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        log.clear();
        at(c.x, c.y, 0, kvn_mouse_kind::double_click);
        // No widget is called "none", so the lookup for an empty spot returns nothing and the
        // count of receivers below does the checking.
        const auto got = events_of(c.receiver ? c.receiver : "none");
        if (c.receiver) {
            ASSERT_FALSE(got.empty());
            EXPECT_EQ(got.back().kind, kvn_mouse_kind::double_click);
        }
        // Exactly one widget gets the event itself.
        int receivers = 0;
        // Counts one kind and not the length of the log, since moving between the points may add
        // events of other kinds, such as a leave.
        for (const auto& e : log) receivers += e.kind == kvn_mouse_kind::double_click;
        EXPECT_EQ(receivers, c.receiver ? 1 : 0);
    }
    // No event is dispatched for these two checks: the topmost test works from the pointer
    // position and the recorded rectangles.
    point_at(75, 75);
    EXPECT_TRUE(is_topmost_under_mouse(*near));
    EXPECT_FALSE(is_topmost_under_mouse(*far));
}

TEST_F(MouseDispatch, APressReachesEveryOtherWidgetBeforeTheReceiverAndMakesItActive) {
    auto a = make("a");
    auto b = make("b");
    auto c = make("c");
    // Only a is drawn. b and c still hear other_pressed, so that message goes to registered
    // widgets wherever they are, not just to those under the pointer. Though a was created first,
    // it comes last in the log because it is the receiver.
    record_drawn(*a, kvn_rect(0, 0, 100, 100), 0.5);
    a->setValue(0.25f);

    at(50, 50, 0, kvn_mouse_kind::press);
    EXPECT_EQ(log, (std::vector<event_log_entry>{
                       {"b", mouse::other_pressed}, {"c", mouse::other_pressed}, {"a", mouse::press}}));
    EXPECT_EQ(registry->active_widget.target(), a.get());
    EXPECT_EQ(registry->last_pressed_widget.target(), a.get());
    EXPECT_TRUE(a->is_active());
    // The value is captured at the press. 0.25 has an exact binary form, so widening the float to
    // double leaves no rounding error for this comparison.
    EXPECT_DOUBLE_EQ(a->get_value_at_press(), 0.25);

    log.clear();
    at(50, 50, 2, kvn_mouse_kind::right_press);
    EXPECT_EQ(log, (std::vector<event_log_entry>{
                       {"b", mouse::other_pressed}, {"c", mouse::other_pressed}, {"a", mouse::right_press}}));
    EXPECT_EQ(a->last_event.button, 2);
}

TEST_F(MouseDispatch, TheReleaseGoesToThePressedWidgetAndTellsTheDropTargetsOwner) {
    auto a = make("a");
    auto b = make("b");
    auto owner = make("owner");
    // The owner of b, not b itself, is told about the drop, and the number 42 comes back as the id
    // of the notification.
    b->set_target(owner->self(), 42);
    record_drawn(*a, kvn_rect(0, 0, 100, 100), 0.5);
    record_drawn(*b, kvn_rect(200, 0, 300, 100), 0.5);

    at(50, 50, 0, kvn_mouse_kind::press);
    at(250, 50, 0, kvn_mouse_kind::drag);  // over b, a still holds the mouse
    EXPECT_EQ(registry->active_widget.target(), a.get());
    EXPECT_FALSE(registry->drop_target) << "cleared after each delivery";
    at(250, 60, 0, kvn_mouse_kind::release);

    // The leave comes before the drag although one dispatch causes both: the hover is updated
    // first, then the event goes to the widget holding the mouse.
    EXPECT_EQ(events_of("a"), (std::vector<event_log_entry>{
                                  {"a", mouse::press}, {"a", mouse::leave}, {"a", mouse::drag}, {"a", mouse::release}}))
        << "a leaves the hover when the pointer is over b, yet keeps every event up to the release";
    // b is neither hovered nor given the release while a holds the mouse. Its one entry dates from
    // the press on a.
    EXPECT_EQ(events_of("b"), (std::vector<event_log_entry>{{"b", mouse::other_pressed}}));
    EXPECT_EQ(a->last_event.x, 250);
    EXPECT_EQ(a->last_event.y, 60);
    EXPECT_FALSE(registry->active_widget);
    EXPECT_FALSE(a->is_active());
    // The drag and the release both happened over b, yet there is one notification, so passing
    // over a drop target during a drag tells its owner nothing.
    ASSERT_EQ(owner->notifications.size(), 1u);
    EXPECT_FLOAT_EQ(owner->notifications[0].id, 42.0f);
    EXPECT_FLOAT_EQ(owner->notifications[0].kind, t_widget_notification::kind_dropped_onto);
    // The rectangle runs from the x of the press, 50, to the x of the latest event, 250.
    EXPECT_EQ(drag_rect().x1, 50.0f);
    EXPECT_EQ(drag_rect().x2, 250.0f);
}

TEST_F(MouseDispatch, ADragLeavingTheCanvasTurnsIntoKind14AndEndsTheActivity) {
    auto a = make("a");
    record_drawn(*a, kvn_rect(0, 0, 100, 100), 0.5);
    at(50, 50, 0, kvn_mouse_kind::press);
    ASSERT_TRUE(a->is_active());

    at(-30, 50, 0, kvn_mouse_kind::drag);  // clamped to (0, 50), still over a
    EXPECT_EQ(events_of("a").back().kind, kvn_mouse_kind::drag_outside);
    EXPECT_EQ(a->last_event.x, 0) << "the event carries the clamped position";
    EXPECT_FALSE(a->is_active());
    EXPECT_FALSE(registry->active_widget);
    // Ending the activity clears the active widget but keeps the record of which widget was
    // pressed last.
    EXPECT_EQ(registry->last_pressed_widget.target(), a.get());

    // The y of 305 is clamped to the canvas border, far beyond the 100 where a ends. With no
    // active widget and nothing under the pointer, the drag has no receiver, and a gets just the
    // leave for the lost hover.
    at(50, dispatch_canvas_h + 5, 0, kvn_mouse_kind::drag);  // above the canvas, clamped off a
    EXPECT_EQ(events_of("a").back().kind, kvn_mouse_kind::leave) << "nobody holds the mouse any more";
}

TEST_F(MouseDispatch, MovingFromOneWidgetToAnotherSendsOneLeaveBeforeTheNewHover) {
    auto a = make("a");
    auto b = make("b");
    record_drawn(*a, kvn_rect(0, 0, 100, 100), 0.5);
    // Starts at 101 because rectangles include their upper bound; from 100 the two would share a
    // column of pixels.
    record_drawn(*b, kvn_rect(101, 0, 200, 100), 0.5);
    at(50, 50, -1, kvn_mouse_kind::hover);
    at(60, 50, -1, kvn_mouse_kind::hover);
    at(150, 50, -1, kvn_mouse_kind::hover);
    at(300, 50, -1, kvn_mouse_kind::hover);
    // Four moves give five entries. The second move stays inside a and adds a plain hover, the
    // third adds a leave and a hover, and the fourth, over empty canvas, adds a leave alone.
    EXPECT_EQ(
        log,
        (std::vector<event_log_entry>{
            {"a", mouse::hover}, {"a", mouse::hover}, {"a", mouse::leave}, {"b", mouse::hover}, {"b", mouse::leave}}));
    EXPECT_FALSE(hovered_widget());
}

TEST_F(MouseDispatch, ADraggedPivotDropsOntoTheLayerBelowIt) {
    auto layer = make("layer", kvn_widget_kind::layer);
    auto pivot = make("pivot", dragged_object_kind);
    auto owner = make("owner");
    layer->set_target(owner->self(), 3);
    // The pivot is nearer, 0.1 against 0.5, so it takes the press and is still on top at the
    // release point (55, 55). The drop has to look past it to find the layer.
    record_drawn(*pivot, kvn_rect(40, 40, 60, 60), 0.1);
    record_drawn(*layer, kvn_rect(0, 0, 200, 200), 0.5);

    at(50, 50, 0, kvn_mouse_kind::press);
    ASSERT_EQ(registry->active_widget.target(), pivot.get());
    at(55, 55, 0, kvn_mouse_kind::release);
    EXPECT_EQ(events_of("pivot").back().kind, kvn_mouse_kind::release);
    ASSERT_EQ(owner->notifications.size(), 1u);
    EXPECT_FLOAT_EQ(owner->notifications[0].id, 3.0f) << "the layer's target index";
    EXPECT_FLOAT_EQ(owner->notifications[0].kind, t_widget_notification::kind_dropped_onto);
}

// The drop target chosen while a widget holds the mouse, seen by the
// release handler through the owner of each candidate.
TEST_F(MouseDispatch, TheDropTargetDependsOnTheHeldWidgetsKindAndWhatLiesUnderThePointer) {
    struct drop_case {
        int held_kind;
        bool held_under_pointer;  // drawn nearest, under the pointer
        bool placeholder;         // an ImGui placeholder nearer still
        bool other_under_pointer;
        const char* expected;  // whose owner hears kind_dropped_onto
    };
    const int button = kvn_widget_kind::button;
    // For a button the nearest widget counts, and if that is the button itself the search stops
    // there. A dragged object is expected on top: at depth 0.1 it is skipped and other at 0.5 is
    // taken, while other alone under the pointer is refused. The placeholder at 0.05 lies in front
    // of the dragged object and wins over both.
    const drop_case cases[] = {
        {button, false, false, true, "other"},
        {button, true, false, true, "none"},  // a button over itself: no target
        {dragged_object_kind, true, false, true, "other"},
        {dragged_object_kind, false, false, true, "none"},  // a dragged object alone under it
        {dragged_object_kind, true, true, true, "placeholder"},
        {button, false, false, false, "none"},
    };
    for (const drop_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.held_kind << " held " << c.held_under_pointer << " placeholder "
                                        << c.placeholder << " other " << c.other_under_pointer);
        // The widgets of the previous round are gone by now, but their rectangles would remain
        // recorded, so the screen is emptied before new ones are made.
        reset_screen_rects();
        log.clear();
        auto owner = make("owner");
        auto held = make("held", c.held_kind);
        auto other = make("other");
        auto placeholder = make("placeholder", kvn_widget_kind::imgui_placeholder);
        other->set_target(owner->self(), 1);
        placeholder->set_target(owner->self(), 2);
        // The held widget gets a target too, so a drop wrongly delivered to itself would show up
        // as "held" instead of passing for "none".
        held->set_target(owner->self(), 3);
        record_drawn(*held, kvn_rect(300, 200, 399, 299), 0.9);  // where the press happens
        if (c.placeholder) record_drawn(*placeholder, kvn_rect(0, 0, 100, 100), 0.05);
        // This adds a second rectangle for held and must not replace the first, since the press at
        // (350, 250) still has to find it there.
        if (c.held_under_pointer) record_drawn(*held, kvn_rect(0, 0, 100, 100), 0.1);
        if (c.other_under_pointer) record_drawn(*other, kvn_rect(0, 0, 100, 100), 0.5);
        at(350, 250, 0, kvn_mouse_kind::press);
        at(50, 50, 0, kvn_mouse_kind::release);
        ASSERT_EQ(events_of("held").back().kind, kvn_mouse_kind::release);
        const std::string heard = owner->notifications.empty()         ? "none"
                                  : owner->notifications[0].id == 1.0f ? "other"
                                  : owner->notifications[0].id == 2.0f ? "placeholder"
                                                                       : "held";
        EXPECT_EQ(heard, c.expected);
    }
}

TEST_F(MouseDispatch, AWidgetGoneSinceTheFrameWasDrawnIsSkipped) {
    auto a = make("a");
    auto b = make("b");
    record_drawn(*b, kvn_rect(0, 0, 100, 100), 0.1);
    record_drawn(*a, kvn_rect(0, 0, 100, 100), 0.5);
    // The rectangle of b stays recorded at the nearer depth, but its id no longer leads to a
    // widget. The search has to pass over it and go on to a, which then gets the press with nobody
    // left to hear other_pressed.
    b.reset();
    EXPECT_EQ(find_widgets_at_point(50, 50), (std::vector<std::uint32_t>{a->get_id()}));
    at(50, 50, 0, kvn_mouse_kind::press);
    EXPECT_EQ(log, (std::vector<event_log_entry>{{"a", mouse::press}}));
}

TEST_F(MouseDispatch, AFailingHandlerDoesNotStopTheDispatch) {
    auto a = make("a");
    kvn_test::probe_widget thrower;
    thrower.throw_in_mouse = true;
    record_drawn(thrower, kvn_rect(0, 0, 100, 100), 0.1);
    record_drawn(*a, kvn_rect(200, 0, 300, 100), 0.5);
    at(50, 50, 0, kvn_mouse_kind::hover);
    at(250, 50, 0, kvn_mouse_kind::press);  // thrower gets its leave and the other_pressed, both throw
    // The probe notes an event before it throws, so the list shows that all three calls were made.
    // The press still reaching a shows that neither exception cut the dispatch short.
    EXPECT_EQ(thrower.events, (std::vector<int>{mouse::hover, mouse::leave, mouse::other_pressed}));
    EXPECT_EQ(events_of("a").back().kind, kvn_mouse_kind::press);
}

TEST(EdgeGrabCursor, CornersGetDiagonalsAndSingleEdgesTheirAxis) {
    struct cursor_case {
        kvn_grabbed_edges edges;
        wxStockCursor cursor;
    };
    // The four flags are x1, x2, y1, y2, and y grows upwards, so y2 is the top edge. With y taken
    // as growing downwards the two diagonals would be swapped.
    const cursor_case cases[] = {
        {{false, true, false, true}, wxCURSOR_SIZENESW},  // x2, y2: top right
        {{true, false, true, false}, wxCURSOR_SIZENESW},  // x1, y1: bottom left
        {{false, true, true, false}, wxCURSOR_SIZENWSE},  // x2, y1
        {{true, false, false, true}, wxCURSOR_SIZENWSE},  // x1, y2
        {{false, false, false, true}, wxCURSOR_SIZENS},
        {{true, false, false, false}, wxCURSOR_SIZEWE},
        {{}, wxCURSOR_ARROW},
    };
    for (const cursor_case& c : cases) EXPECT_EQ(edge_grab_cursor(c.edges), c.cursor);
}

// Edge dragging sets the main frame's cursor, so it needs a frame.
class EdgeDrag : public kvn_test::with_main_frame<MouseDispatch> {};

TEST_F(EdgeDrag, AWidgetGrabbedNearItsRightEdgeFollowsThePointerWithItsX2) {
    auto owner = make("owner");
    auto panel = make("panel");
    panel->set_target(owner->self(), 7);
    panel->set_bbox(kvn_rect(0, 0, 10, 5));  // 10 units over 100 pixels
    panel->set_layout_margins(kvn_rect(), kvn_rect(-1000, -1000, 1000, 1000));
    // The widget needs its own screen rectangle to turn pixels into units, while the recorded one
    // below lets the dispatcher find it. Both cover the same 100 by 50 pixels.
    panel->set_screen_rect(kvn_rect(0, 0, 100, 50));
    panel->set_flag_bit(1);  // x2 movable
    record_drawn(*panel, kvn_rect(0, 0, 100, 50), 0.5);

    at(50, 25, -1, kvn_mouse_kind::hover);  // far from the edge
    EXPECT_FALSE(panel->is_edge_dragging());
    // The distance to x2 is 100 - 90 = 10 pixels here, against 50 at the first hover. A hover
    // alone grabs the edge and tells the owner, before any button is down.
    at(90, 25, -1, kvn_mouse_kind::hover);  // within 20 pixels of x2
    ASSERT_TRUE(panel->is_edge_dragging());
    ASSERT_EQ(owner->notifications.size(), 1u);
    EXPECT_FLOAT_EQ(owner->notifications[0].kind, t_widget_notification::kind_edge_grabbed);

    at(90, 25, 0, kvn_mouse_kind::press);
    at(120, 25, 0, kvn_mouse_kind::drag);  // 30 pixels right: 3 units
    EXPECT_TRUE(panel->get_bbox().equals(kvn_rect(0, 0, 13, 5)));
    // The pointer is now 40 pixels from the press at 90, which makes 4 units and an x2 of 14. It
    // left the drawn rectangle at 100 a while ago, but the panel holds the mouse and keeps getting
    // the drags.
    at(130, 25, 0, kvn_mouse_kind::drag);
    EXPECT_TRUE(panel->get_bbox().equals(kvn_rect(0, 0, 14, 5)));
    at(130, 25, 0, kvn_mouse_kind::release);
    EXPECT_FALSE(panel->is_edge_dragging());

    std::vector<float> kinds;
    for (const auto& n : owner->notifications) kinds.push_back(n.kind);
    // The press adds nothing to the list: one grab from the hover, one resize for each of the two
    // drags, then the release.
    EXPECT_EQ(kinds,
              (std::vector<float>{t_widget_notification::kind_edge_grabbed, t_widget_notification::kind_resized,
                                  t_widget_notification::kind_resized, t_widget_notification::kind_resize_released}));
    for (const auto& n : owner->notifications) EXPECT_FLOAT_EQ(n.id, 7.0f);
}

}  // namespace
