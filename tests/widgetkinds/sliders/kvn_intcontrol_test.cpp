// The integer control: its label, clamping and ranges, the value
// operations (setValue, OSC, XML), dragging, the step buttons, the wheel
// and the arrow keys with and without the reversed wheel, and exclusive
// delivery while the pointer is over it.
#include <gtest/gtest.h>

#include <tinyxml.h>
#include <wx/event.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "foundation/config/kvn_config.h"
#include "kvn_intcontrol_fixture.h"
#include "support/kvn_scoped_install.h"
#include "support/kvn_scratch_config.h"
#include "widgets/events/kvn_eventreceiver_dispatch.h"
#include "widgets/events/kvn_mouse_dispatch.h"
#include "widgets/kvn_lo_osc_fakes.h"

namespace {

using kvn_test::placed_intcontrol;
// Notifications carry their kind as a float, so these are floats too and can be listed in the
// vectors that kinds() is compared with.
constexpr float changed = kvn_intcontrol::kind_changed;
constexpr float dragging = kvn_intcontrol::kind_dragging;

class IntControl : public kvn_test::intcontrol_test {};

// A row starts from a fresh control, so the order of the calls in its setup is what decides the
// label. Besides the text, the loop checks that uses_pool and is_fixed_number are opposites.
TEST_F(IntControl, LabelShowsCaptionAndNumberOrThePool) {
    struct label_case {
        const char* what;
        int type;
        std::function<void(placed_intcontrol&)> setup;
        const char* label;
        bool pool;
    };
    const std::vector<label_case> cases = {
        {"fresh, no caption", kvn_intcontrol::type_plain, [](placed_intcontrol&) {}, " 0", false},
        {"caption", kvn_intcontrol::type_plain, [](placed_intcontrol& c) { c.set_caption("Zoom"); }, "Zoom 0", false},
        {"disabled", kvn_intcontrol::type_plain,
         [](placed_intcontrol& c) {
             c.set_caption("Zoom");
             // Disabling replaces the whole label, caption included, by dashes.
             c.set_enabled(false);
         },
         "---", false},
        {"caption while disabled", kvn_intcontrol::type_plain,
         [](placed_intcontrol& c) {
             c.set_enabled(false);
             // The reverse order of the case above: a caption set after disabling takes the place
             // of the dashes, but no number follows it.
             c.set_caption("Fade");
         },
         "Fade", false},
        {"enabled again", kvn_intcontrol::type_plain,
         [](placed_intcontrol& c) {
             c.set_caption("Fade");
             c.set_enabled(false);
             // The number is set while the control is disabled and must show up with the
             // remembered caption once it is enabled: "Fade 4".
             c.set_value(4);
             c.set_enabled(true);
         },
         "Fade 4", false},
        {"pool text that is a number", kvn_intcontrol::type_pool, [](placed_intcontrol& c) { c.set_pool_text("-5"); },
         " 0", false},
        {"a lone sign is a number", kvn_intcontrol::type_pool, [](placed_intcontrol& c) { c.set_pool_text("+"); }, " 0",
         false},
        {"pool", kvn_intcontrol::type_pool,
         [](placed_intcontrol& c) {
             // The caption is set to show that a pool label leaves it out: the result is "2
             // (1-3)", without "Cue".
             c.set_caption("Cue");
             c.set_pool_text("1-3");
             c.set_value(2);
         },
         "2 (1-3)", true},
        {"a time holds no pool", kvn_intcontrol::type_time,
         [](placed_intcontrol& c) {
             // A time control does not treat the text as a pool, so its label is the number 7
             // alone.
             c.set_pool_text("1-3");
             c.set_value(7);
         },
         " 7", false},
    };
    for (const label_case& c : cases) {
        SCOPED_TRACE(c.what);
        remake(c.type);
        c.setup(*control);
        EXPECT_EQ(control->get_text(), wxString::FromUTF8(c.label));
        EXPECT_EQ(control->uses_pool(), c.pool);
        EXPECT_EQ(control->is_fixed_number(), !c.pool);
    }
    EXPECT_EQ(control->get_type_id(), 29);
    EXPECT_FLOAT_EQ(control->get_width(), 8.0f) << "a label box of 6 and two step buttons of 1";
    // Hiding the buttons takes their two units off the width, 8 - 2 = 6, so a layout that relies
    // on get_width closes the gap.
    control->show_step_buttons = false;
    EXPECT_FLOAT_EQ(control->get_width(), 6.0f);
}

// Clamping and reporting are put off while the control is disabled: a step from the maximum 10
// reaches 11 unheard, and enabling brings it back to 10 with a single report.
TEST_F(IntControl, WhileDisabledNothingIsClampedOrReportedUntilEnabled) {
    control->set_range(0, 10, 1);
    control->set_value(10);
    control->set_enabled(false);
    owner->heard.clear();
    control->add_step(true);
    EXPECT_EQ(control->get_int_value(), 11);
    EXPECT_EQ(control->get_text(), "---");
    EXPECT_TRUE(owner->heard.empty());
    control->set_enabled(true);
    EXPECT_EQ(control->get_int_value(), 10);
    EXPECT_EQ(kinds(), std::vector<float>{changed});
}

TEST_F(IntControl, SetRangeClampsAndReportsOnlyAMovedNumber) {
    struct range_case {
        int start;
        int minimum, maximum;
        int expected;
    };
    // In the second row 15 already lies within 0..50, so it stays and nothing is reported. The
    // other three are moved to the nearest limit, for example 120 into 0..100 gives 100.
    for (const range_case c : {range_case{0, 10, 20, 10}, range_case{15, 0, 50, 15}, range_case{-3, -10, -5, -5},
                               range_case{120, 0, 100, 100}}) {
        SCOPED_TRACE(testing::Message() << c.start << " into " << c.minimum << ".." << c.maximum);
        // The wide range undoes the limits of the previous row. Without it the start value -3
        // would meet the range 0..50 left by the row before.
        control->set_range(-200, 200, 1);
        control->set_value(c.start);
        // Drops whatever the two preparing calls reported, so only the narrowing counts.
        owner->heard.clear();
        control->set_range(c.minimum, c.maximum, 1);
        EXPECT_EQ(control->get_int_value(), c.expected);
        const std::vector<float> expected_kinds =
            c.expected == c.start ? std::vector<float>{} : std::vector<float>{changed};
        EXPECT_EQ(kinds(), expected_kinds);
    }
}

TEST_F(IntControl, SetValueRoundsHalvesAwayFromZeroWithoutRefreshing) {
    control->set_range(-10, 10, 1);
    // Gives the label the text " 1", which the check after the loop expects to find unchanged.
    control->set_value(1);
    owner->heard.clear();
    struct round_case {
        float given;
        int stored;
    };
    // The range -10..10 limits the huge values to its ends, halves go away from zero in both
    // directions, and a NaN ends as 0.
    for (const round_case c : {round_case{2.5f, 3}, round_case{-2.5f, -3}, round_case{2.49f, 2}, round_case{1e9f, 10},
                               round_case{-1e9f, -10}, round_case{std::nanf(""), 0}}) {
        SCOPED_TRACE(c.given);
        control->setValue(c.given);
        EXPECT_EQ(control->get_int_value(), c.stored);
        EXPECT_FLOAT_EQ(control->get_value(), static_cast<float>(c.stored));
    }
    // Six numbers have passed through by now and the last stored one is 0, yet the label still
    // reads " 1": setValue neither rewrites it nor tells the target.
    EXPECT_EQ(control->get_text(), " 1") << "the label keeps its text until the next refresh";
    EXPECT_TRUE(owner->heard.empty());
}

// One message sets two values: the number, cut towards zero and limited to the control's range,
// and the inherited widget value, limited to 0..1. So 42.9 gives 42 and 1, while 0.6 gives 0 and
// 0.6.
TEST_F(IntControl, AnOscNumberIsTruncatedAndSetsTheWidgetValueToo) {
    struct osc_case {
        float sent;
        int number;
        float widget_value;  // limited to 0..1
    };
    // -5.7 is cut to -5 and then raised to the minimum 0. The last row finds the number at 0 and
    // leaves it there, but the change is reported all the same.
    for (const osc_case c : {osc_case{42.9f, 42, 1.0f}, osc_case{-5.7f, 0, 0.0f}, osc_case{0.6f, 0, 0.6f}}) {
        SCOPED_TRACE(c.sent);
        owner->heard.clear();
        const kvn_test::lo_received_message message("/kvn/zoom",
                                                    [&](lo_message m) { lo_message_add_float(m, c.sent); });
        EXPECT_TRUE(control->receive_osc(message, ""));
        EXPECT_EQ(control->get_int_value(), c.number);
        EXPECT_EQ(kinds(), std::vector<float>{changed});
        EXPECT_FLOAT_EQ(control->get_scaled_value(), c.widget_value);
    }
}

TEST_F(IntControl, TheButtonElementStoresTheNumberAndLoadsItBack) {
    control->set_value(42);
    TiXmlElement root("Root");
    control->store_xml(&root);
    const TiXmlElement* button = root.FirstChildElement("Button");
    // Fatal, because the pointer is used in the lines below.
    ASSERT_NE(button, nullptr);
    EXPECT_STREQ(button->Attribute("value"), "42");
    // The inherited widget state is kept in a child of its own inside the button element.
    EXPECT_NE(button->FirstChildElement("InnerWidget"), nullptr);

    placed_intcontrol loaded;
    // load_xml takes the Button element itself, not the parent that store_xml was given. The new
    // control starts at 0, so the 42 can only come from the element.
    loaded.load_xml(button, 0);
    EXPECT_EQ(loaded.get_int_value(), 42);
}

// A press at y 100 and a drag to y 100 + heights control heights (20
// pixels each), then the release.
class IntControlDrag : public IntControl {
protected:
    void drag(double heights) {
        // Nothing is drawn in these tests, so the rectangle is placed by hand. Its 20 pixels are
        // the height against which the control measures the drag.
        control->place(kvn_rect(0, 90, 120, 110));
        control->handle_mouseevent({10, 100, kvn_mouse_kind::press, 0});
        // Cleared after the press, and again before the release, so that drag_kinds holds the
        // drag's notifications and kinds() afterwards the release's.
        owner->heard.clear();
        // Rounded instead of cut, so that a product slightly below a whole pixel is not shortened
        // by one.
        const int y = 100 + static_cast<int>(std::lround(heights * 20.0));
        control->handle_mouseevent({10, y, kvn_mouse_kind::drag, 0});
        // Read before the release to show that the number follows the pointer during the drag, not
        // just at its end.
        dragged_to = control->get_int_value();
        drag_kinds = kinds();
        owner->heard.clear();
        control->handle_mouseevent({10, y, kvn_mouse_kind::release, 0});
    }
    int dragged_to = 0;
    std::vector<float> drag_kinds;
};

// Six heights cover the smaller of the range and fifty steps. With step 1 that is 50, so 3 heights
// add 25 and 40 becomes 65; with step 5 it is the range of 100, so they add 50 and give 90.
// Dragging past six heights adds nothing: 12 heights end at 90 as 6 do.
TEST_F(IntControlDrag, SixHeightsCoverTheRangeOrFiftyStepsSnappedToTheStep) {
    struct drag_case {
        int step;
        double heights;
        int expected;
    };
    // Snapping goes downwards. With step 5 one height is about 16.7: 40 + 16.7 = 56.7 becomes 55,
    // and 40 - 16.7 = 23.3 becomes 20. The limits hold as well: 12 heights down would give -10 and
    // stop at 0.
    for (const drag_case c :
         {drag_case{1, 3, 65}, drag_case{1, 6, 90}, drag_case{1, 12, 90}, drag_case{1, -3, 15}, drag_case{1, -12, 0},
          drag_case{5, 3, 90}, drag_case{5, 1, 55}, drag_case{5, -1, 20}, drag_case{5, 6, 100}}) {
        SCOPED_TRACE(testing::Message() << "step " << c.step << ", " << c.heights << " heights");
        control->set_range(0, 100, c.step);
        control->set_value(40);
        drag(c.heights);
        EXPECT_EQ(dragged_to, c.expected);
        // The target hears the raw mouse kind first and the control's own kind after it: dragging
        // while the pointer moves, changed once it is released.
        EXPECT_EQ(drag_kinds, (std::vector<float>{kvn_mouse_kind::drag, dragging}));
        EXPECT_EQ(kinds(), (std::vector<float>{kvn_mouse_kind::release, changed}));
        EXPECT_EQ(control->get_int_value(), c.expected);
    }
}

TEST_F(IntControlDrag, APoolIsNotDraggedAndAStepOfZeroDoesNotMove) {
    remake(kvn_intcontrol::type_pool);
    control->set_pool_text("1-3");
    control->set_value(2);
    drag(3);
    EXPECT_EQ(control->get_int_value(), 2);
    // Only the raw mouse kinds get through for a pool; neither dragging nor changed is reported.
    EXPECT_EQ(drag_kinds, std::vector<float>{kvn_mouse_kind::drag});
    EXPECT_EQ(kinds(), std::vector<float>{kvn_mouse_kind::release});

    remake(kvn_intcontrol::type_plain);
    // Fifty steps of 0 cover no distance, so the drag must leave 40 where it is.
    control->set_range(0, 100, 0);
    control->set_value(40);
    drag(3);
    EXPECT_EQ(control->get_int_value(), 40);
}

// The buttons act on the release and on the double click, not on the press. A double click arrives
// as press, release, double click, so it steps twice in all; the row here sends its last part
// alone and expects one step.
TEST_F(IntControl, StepButtonsStepOnReleaseAndTwiceOnADoubleClick) {
    struct step_case {
        const char* what;
        int id;
        int kind;
        int step;
        int start;
        int expected;
        bool reported;
    };
    // At either limit the number cannot move, but the target is still told, so a report does not
    // prove a new number. An index that belongs to neither step button does nothing.
    const std::vector<step_case> cases = {
        {"up", kvn_intcontrol::step_up_index, kvn_mouse_kind::release, 1, 50, 51, true},
        {"down", kvn_intcontrol::step_down_index, kvn_mouse_kind::release, 1, 50, 49, true},
        {"up by 5", kvn_intcontrol::step_up_index, kvn_mouse_kind::release, 5, 50, 55, true},
        {"second click of a double click", kvn_intcontrol::step_up_index, kvn_mouse_kind::double_click, 1, 50, 51,
         true},
        {"up at the maximum", kvn_intcontrol::step_up_index, kvn_mouse_kind::release, 1, 100, 100, true},
        {"down at the minimum", kvn_intcontrol::step_down_index, kvn_mouse_kind::release, 1, 0, 0, true},
        {"press", kvn_intcontrol::step_up_index, kvn_mouse_kind::press, 1, 50, 50, false},
        {"another index", 22, kvn_mouse_kind::release, 1, 50, 50, false},
    };
    for (const step_case& c : cases) {
        SCOPED_TRACE(c.what);
        control->set_range(0, 100, c.step);
        control->set_value(c.start);
        owner->heard.clear();
        // Stands in for the notification a step button sends: its index comes first and the mouse
        // kind last. The float array is the reason for the casts.
        control->receive_notification({static_cast<float>(c.id), 0.0f, 0.0f, static_cast<float>(c.kind)});
        EXPECT_EQ(control->get_int_value(), c.expected);
        EXPECT_EQ(kinds(), c.reported ? std::vector<float>{changed} : std::vector<float>{});
    }
    remake(kvn_intcontrol::type_pool);
    control->set_pool_text("1-3");
    control->set_value(2);
    owner->heard.clear();
    control->receive_notification({kvn_intcontrol::step_up_index, 0.0f, 0.0f, kvn_mouse_kind::release});
    EXPECT_EQ(control->get_int_value(), 2) << "a pool is not stepped";
    // The click on a pool is reported although the number stays at 2, which differs from dragging
    // a pool, where no change is heard.
    EXPECT_EQ(kinds(), std::vector<float>{changed});
}

// Builds a wheel event by hand. With a delta of 120, a rotation of 120 is one notch up and -120
// one notch down.
wxMouseEvent wheel_event(int rotation) {
    wxMouseEvent event(wxEVT_MOUSEWHEEL);
    event.m_wheelRotation = rotation;
    event.m_wheelDelta = 120;
    return event;
}

kvn_wxkeyevent key_event(int code, std::int32_t kind) {
    // The wxWidgets event type is chosen to agree with the kind, so that the wrapper and the event
    // inside it tell the same story.
    wxKeyEvent event(kind == kvn_wxkeyevent::character ? wxEVT_CHAR : wxEVT_KEY_DOWN);
    event.m_keyCode = code;
    return kvn_wxkeyevent(event, kind);
}

// Sends events straight to the control's two receivers, without the dispatch. The setting turns
// the wheel's direction around but leaves the arrow keys alone.
TEST_F(IntControl, WheelNotchesAndArrowKeysStepTheWheelReversedByTheSetting) {
    struct input_case {
        const char* what;
        std::function<t_eventreceiver_event_result(kvn_intcontrol&)> send;
        int delta;           // as turned
        int reversed_delta;  // with reverse_mousewheel on
    };
    using wheel_receiver = kvn_intcontrol::mouse_receiver;
    using keys_receiver = kvn_intcontrol::key_receiver;
    // The control inherits handle_event from a wheel receiver and a key receiver; the cast selects
    // the one that is meant.
    const auto wheel = [](int rotation) {
        return [rotation](kvn_intcontrol& c) {
            return static_cast<wheel_receiver&>(c).handle_event(wheel_event(rotation));
        };
    };
    const auto key = [](int code, std::int32_t kind) {
        return [code, kind](kvn_intcontrol& c) {
            return static_cast<keys_receiver&>(c).handle_event(key_event(code, kind));
        };
    };
    const std::vector<input_case> cases = {
        {"wheel up", wheel(120), 5, -5},
        {"wheel down", wheel(-120), -5, 5},
        {"wheel without rotation", wheel(0), 0, 0},
        {"Left adds", key(WXK_LEFT, kvn_wxkeyevent::character), 5, 5},
        {"Up adds", key(WXK_UP, kvn_wxkeyevent::character), 5, 5},
        {"Right subtracts", key(WXK_RIGHT, kvn_wxkeyevent::character), -5, -5},
        {"Down subtracts", key(WXK_DOWN, kvn_wxkeyevent::character), -5, -5},
        {"Left as key-down", key(WXK_LEFT, kvn_wxkeyevent::key_down), 0, 0},
        {"another character", key('a', kvn_wxkeyevent::character), 0, 0},
    };
    control->set_range(0, 100, 5);
    kvn_test::scratch_config config;
    // Puts a scratch configuration in place for this test, so that switching the setting touches
    // no other one.
    const kvn_scoped_install<kvn_config> config_installed(*config);
    for (const bool reversed : {false, true}) {
        // The same control is used for both passes, so the setting has to be read when the wheel
        // turns and not just when the control is made.
        config->set_bool("/windows/misc/", "reverse_mousewheel", reversed);
        for (const input_case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << (reversed ? ", reversed" : ""));
            control->set_value(50);
            owner->heard.clear();
            // Events that change nothing are consumed too, such as a wheel without rotation or the
            // letter a, so they do not go on to other receivers.
            EXPECT_EQ(c.send(*control), t_eventreceiver_event_result::event_consumed);
            const int delta = reversed ? c.reversed_delta : c.delta;
            EXPECT_EQ(control->get_int_value(), 50 + delta);
            // Without a step there is no report, so the target hears from these receivers only
            // when the number was stepped.
            EXPECT_EQ(kinds(), delta == 0 ? std::vector<float>{} : std::vector<float>{changed});
        }
    }
    // The loop ends with the wheel reversed; without this line the notch up would step the pool
    // down.
    config->set_bool("/windows/misc/", "reverse_mousewheel", false);
    remake(kvn_intcontrol::type_pool);
    control->set_pool_text("1-3");
    control->set_value(2);
    wheel(120)(*control);
    EXPECT_EQ(control->get_int_value(), 3) << "the wheel steps a pool too";
}

// Shows whether a wheel event got past the control. It declines what it sees and just counts it.
class background_wheel_counter : public kvn_mutual_exclusive_eventreceiver<wxMouseEvent> {
public:
    t_eventreceiver_event_result handle_event(wxMouseEvent) override {
        ++seen;
        return t_eventreceiver_event_result::event_not_consumed;
    }
    int seen = 0;
};

TEST_F(IntControl, TheControlHoldsTheWheelAndKeysFromHoverToLeave) {
    background_wheel_counter behind;
    behind.add_background_receiver();
    control->set_value(50);
    // The hover alone makes the control the exclusive receiver of both wheel and keys; no click or
    // focus is needed.
    control->handle_mouseevent({10, 10, kvn_mouse_kind::hover, -1});
    EXPECT_TRUE(control->kvn_intcontrol::mouse_receiver::has_exclusive());
    EXPECT_TRUE(control->kvn_intcontrol::key_receiver::has_exclusive());
    dispatch_mouse_to_receivers(wheel_event(120));
    dispatch_key_to_receivers(key_event(WXK_UP, kvn_wxkeyevent::character));
    // One notch and one Up key add 1 each at the default step: 50 + 2 = 52.
    EXPECT_EQ(control->get_int_value(), 52);
    EXPECT_EQ(behind.seen, 0) << "the control consumes what it holds";

    control->handle_mouseevent({10, 10, kvn_mouse_kind::leave, -1});
    EXPECT_FALSE(control->kvn_intcontrol::mouse_receiver::has_exclusive());
    EXPECT_FALSE(control->kvn_intcontrol::key_receiver::has_exclusive());
    dispatch_mouse_to_receivers(wheel_event(120));
    EXPECT_EQ(control->get_int_value(), 52);
    // After the pointer has left, the notch reaches the receiver in the background and the control
    // stays at 52.
    EXPECT_EQ(behind.seen, 1);

    // The control is given the focus again and then destroyed without a leave event, so its
    // destruction alone has to withdraw it from the dispatch. Otherwise the next notch would go to
    // an object that no longer exists.
    control->set_focus(true);
    control.reset();
    dispatch_mouse_to_receivers(wheel_event(120));
    EXPECT_EQ(behind.seen, 2) << "a destroyed control gives its delivery up";
}

}  // namespace
