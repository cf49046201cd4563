// The slider: the value at the pointer, the wheel, the double click, drops
// on other widgets and the "Slider" XML element.
#include <gtest/gtest.h>

#include <tinyxml.h>
#include <wx/event.h>

#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/config/kvn_config.h"
#include "kvn_sliders_fixture.h"
#include "support/kvn_scoped_install.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_locale.h"
#include "widgetkinds/sliders/kvn_slider_ui_zoom.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/events/kvn_mouse_dispatch.h"
#include "widgets/kvn_fake_route.h"

namespace {

using kvn_test::placed_slider;

// Hands made-up mouse events, wheel events and XML elements to sliders that are not drawn, then
// compares the value, the routes and the notifications the owner recorded. Since no draw sets the
// screen rectangle, a test that needs the pointer's position places one first. What lies under a
// release comes from the fixture's registry and whether Control is held from its host, so the drop
// test sets these before it sends the release.
class Slider : public kvn_test::slider_test {};

t_widget_mouse_event slider_mouse(int kind, int x, int y) {
    t_widget_mouse_event e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    e.button = 0;
    return e;
}

// The rectangle holds edges, not a size: {100, 0, 300, 20} runs from x = 100 to x = 300, so x =
// 300 is already the full 1.0. The value is cut to thousandths and not rounded: 3746 of 10000 is
// 0.3746 and gives 0.374. Pointers beyond either end are clamped to 0 or 1.
TEST_F(Slider, PointerSetsThousandthsAlongTheLongerSide) {
    struct pointer_case {
        const char* what;
        kvn_rect screen;
        int x, y;
        float value;
    };
    const std::vector<pointer_case> cases = {
        {"37.46 % of the width", {0, 0, 10000, 20}, 3746, 10, 0.374f},
        {"left of the start", {100, 0, 300, 20}, 20, 10, 0.0f},
        {"right of the end", {100, 0, 300, 20}, 900, 10, 1.0f},
        {"the very end", {100, 0, 300, 20}, 300, 10, 1.0f},
        {"a tall slider follows y", {0, 0, 100, 300}, 90, 150, 0.5f},
        {"below a tall slider", {0, 0, 100, 300}, 50, -40, 0.0f},
    };
    for (const pointer_case& c : cases) {
        SCOPED_TRACE(c.what);
        placed_slider& s = make(0.75f);
        s.horizontal = true;  // the shape on screen decides, not the flag
        s.place(c.screen);
        owner->heard.clear();
        s.handle_mouseevent(slider_mouse(kvn_mouse_kind::drag, c.x, c.y));
        EXPECT_FLOAT_EQ(s.get_value(), c.value);
        // One drag reaches the owner as two notifications, one for the value that was set and one
        // under the mouse event's own kind.
        EXPECT_EQ(heard(0, kvn_slider::kind_value_set), 1);
        EXPECT_EQ(heard(0, static_cast<float>(kvn_mouse_kind::drag)), 1);
    }
}

// Drag and release take the value from the screen rectangle. Without one there is no length to
// measure along, so the value stays and no value-set is sent.
TEST_F(Slider, BeforeTheFirstDrawThePointerChangesNothing) {
    placed_slider& s = make(0.3f);
    for (const int kind : {kvn_mouse_kind::drag, kvn_mouse_kind::release}) {
        owner->heard.clear();
        s.handle_mouseevent(slider_mouse(kind, 10, 10));
        EXPECT_FLOAT_EQ(s.get_value(), 0.3f);
        EXPECT_EQ(heard(0, kvn_slider::kind_value_set), 0);
    }
}

// A rotation of 120 against a delta of 120 is one notch, and the sign gives the direction.
wxMouseEvent slider_wheel(int rotation, bool shift) {
    wxMouseEvent event(wxEVT_MOUSEWHEEL);
    event.m_wheelRotation = rotation;
    event.m_wheelDelta = 120;
    event.m_shiftDown = shift;
    return event;
}

TEST_F(Slider, WheelStepsWithShiftReversalAndClamping) {
    struct wheel_case {
        const char* what;
        float start;
        int rotation;
        bool shift;
        bool reversed;
        float value;
    };
    // Reversal flips the direction before the step is applied, and Shift makes the step 0.1 in
    // place of 0.01. With both, a rotation of -120 counts as up: 0.5 + 0.1 = 0.6.
    const std::vector<wheel_case> cases = {
        {"a notch up", 0.5f, 120, false, false, 0.51f},
        {"a notch down", 0.5f, -120, false, false, 0.49f},
        {"Shift", 0.5f, 120, true, false, 0.6f},
        {"reversed", 0.5f, 120, false, true, 0.49f},
        {"reversed with Shift", 0.5f, -120, true, true, 0.6f},
        {"up at the top", 1.0f, 120, false, false, 1.0f},
        {"down at the bottom", 0.0f, -120, true, false, 0.0f},
        {"no rotation", 0.5f, 0, false, false, 0.5f},
    };
    kvn_test::scratch_config config;
    // Declared after the scratch configuration, so it is destroyed before the object it was given.
    const kvn_scoped_install<kvn_config> config_installed(*config);
    for (const wheel_case& c : cases) {
        SCOPED_TRACE(c.what);
        config->set_bool("/windows/misc/", "reverse_mousewheel", c.reversed);
        placed_slider& s = make(c.start);
        owner->heard.clear();
        EXPECT_EQ(static_cast<kvn_slider::mouse_receiver&>(s).handle_event(slider_wheel(c.rotation, c.shift)),
                  t_eventreceiver_event_result::event_consumed);
        EXPECT_NEAR(s.get_value(), c.value, 1e-6);
        // A notch at the end of the range is still reported as a wheel step although the value
        // cannot move; only a rotation of 0 sends none.
        EXPECT_EQ(heard(0, kvn_slider::kind_wheel_step), c.rotation == 0 ? 0 : 1);
    }
    config->set_bool("/windows/misc/", "reverse_mousewheel", false);
}

// No rectangle is placed here: taking and giving up the wheel depends on the hover and leave
// events, not on where the pointer is.
TEST_F(Slider, HoverTakesTheWheelAndLeavingGivesItUp) {
    placed_slider& s = make(0.5f);
    s.handle_mouseevent(slider_mouse(kvn_mouse_kind::hover, 0, 0));
    EXPECT_TRUE(static_cast<kvn_slider::mouse_receiver&>(s).has_exclusive());
    s.handle_mouseevent(slider_mouse(kvn_mouse_kind::leave, 0, 0));
    EXPECT_FALSE(static_cast<kvn_slider::mouse_receiver&>(s).has_exclusive());
}

// A plain slider falls back to 0 until set_default_value names another default. The zoom slider
// brings its own, 0.5, without that call.
TEST_F(Slider, DoubleClickResetsToTheDefault) {
    placed_slider& plain = make(0.8f);
    plain.handle_mouseevent(slider_mouse(kvn_mouse_kind::double_click, 0, 0));
    EXPECT_FLOAT_EQ(plain.get_value(), 0.0f);
    placed_slider& with_default = make(0.8f);
    with_default.set_default_value(0.5f);
    with_default.handle_mouseevent(slider_mouse(kvn_mouse_kind::double_click, 0, 0));
    EXPECT_FLOAT_EQ(with_default.get_value(), 0.5f);

    kvn_slider_ui_zoom zoom;
    EXPECT_EQ(zoom.get_name(), "User Interface Zoom Slider");
    zoom.setValue(0.9f);
    zoom.handle_mouseevent(slider_mouse(kvn_mouse_kind::double_click, 0, 0));
    EXPECT_FLOAT_EQ(zoom.get_value(), 0.5f);
    zoom.setValue(0.9f);
    zoom.receive_notification({0.0f, 1.0f, 0.0f, static_cast<float>(kvn_mouse_kind::press)});
    EXPECT_FLOAT_EQ(zoom.get_value(), 0.9f) << "a press of the reset button does nothing yet";
    // The release goes to the button itself and not to the zoom slider, so this also covers the
    // way from the button to its slider.
    zoom.get_reset_button().handle_mouseevent(slider_mouse(kvn_mouse_kind::release, 0, 0));
    EXPECT_FLOAT_EQ(zoom.get_value(), 0.5f) << "its release resets";
}

TEST_F(Slider, DropsLinkOnceWithCtrlAndOtherwiseKeepTheValue) {
    const kvn_test::fake_route_maker routes;
    placed_slider& dragged = make(0.3f);
    dragged.place({0, 0, 100, 10});
    placed_slider& other = make(0.6f, 1);
    kvn_test::probe_widget panel;
    // The pointer at x = 90 on a slider 100 wide would give 0.9, while the dragged slider starts
    // at 0.3. The value alone thus tells whether a release was taken as a drop or as a setting.
    const auto release_over = [&](const kvn_wptr<kvn_widget>& onto) {
        registry->drop_target = onto;
        dragged.handle_mouseevent(slider_mouse(kvn_mouse_kind::release, 90, 5));
    };

    release_over(other.self());
    EXPECT_TRUE(dragged.get_outgoing_routes().empty()) << "no route without Ctrl";
    EXPECT_FLOAT_EQ(dragged.get_value(), 0.3f);

    // Control stays down for the rest of the test, so the releases over the panel, over the slider
    // itself and over nothing run with it held too.
    host.ctrl = true;
    release_over(other.self());
    release_over(other.self());
    EXPECT_EQ(dragged.get_outgoing_routes().size(), 1u) << "one route, however often";
    EXPECT_FLOAT_EQ(dragged.get_value(), 0.3f);

    release_over(panel.self());
    EXPECT_EQ(dragged.get_outgoing_routes().size(), 1u);
    EXPECT_FLOAT_EQ(dragged.get_value(), 0.3f) << "over another kind of widget";

    release_over(dragged.self());
    EXPECT_FLOAT_EQ(dragged.get_value(), 0.9f) << "over itself it takes the pointer's value";
    // Back to 0.3, as the 0.9 left by the release before would satisfy the next check even if
    // nothing happened.
    dragged.setValue(0.3f);
    release_over({});
    EXPECT_FLOAT_EQ(dragged.get_value(), 0.9f) << "over no widget too";
}

TEST_F(Slider, XmlKeepsAPointUnderAGermanLocaleAndReadsTheRange) {
    const kvn_test::german_locale& german = kvn_test::german_locale::get();
    ASSERT_TRUE(german.ok()) << german.problem();
    const kvn_test::german_user_environment environment(german.folder());
    // A failed ASSERT returns from the test at once; the destructor puts the "C" locale back on
    // that path too, before the German environment declared above it ends.
    struct back_to_c {
        ~back_to_c() { std::setlocale(LC_ALL, "C"); }
    } restore;
    ASSERT_NE(std::setlocale(LC_ALL, ""), nullptr);
    char comma[16];
    std::snprintf(comma, sizeof comma, "%.1f", 0.5);
    ASSERT_STREQ(comma, "0,5") << "the German locale is in force";

    TiXmlDocument loaded;
    // The ends are given in the wrong order on purpose: loval 10 and hival 5 must come out as the
    // range 5 to 10. The value is the slider's own fraction and is not scaled by them.
    loaded.Parse(R"(<Slider value="0.25" loval="10" hival="5"><InnerWidget/></Slider>)");
    placed_slider& s = make(0.5f);
    s.load_xml(loaded.RootElement(), 0);
    EXPECT_FLOAT_EQ(s.get_value(), 0.25f);
    EXPECT_EQ(s.get_range(), (std::pair<double, double>{5.0, 10.0}));

    TiXmlDocument stored;
    s.store_xml(&stored);
    const TiXmlElement* element = stored.RootElement();
    ASSERT_NE(element, nullptr);
    EXPECT_STREQ(element->Value(), "Slider");
    const std::string written = element->Attribute("value");
    EXPECT_EQ(written.find(','), std::string::npos) << written;
    // The slider now has the range 5 to 10, yet neither end is written, so a range does not
    // survive storing and loading.
    EXPECT_EQ(element->Attribute("loval"), nullptr);
    EXPECT_EQ(element->Attribute("hival"), nullptr);
    EXPECT_NE(element->FirstChildElement("InnerWidget"), nullptr);

    // Starts at 0.5, so that 0.25 can only have come from the stored element.
    placed_slider& again = make(0.5f);
    again.load_xml(element, 0);
    EXPECT_FLOAT_EQ(again.get_value(), 0.25f);

    TiXmlDocument partial;
    partial.Parse(R"(<Slider loval="2"/>)");
    again.load_xml(partial.RootElement(), 0);
    EXPECT_FLOAT_EQ(again.get_value(), 0.25f) << "no value: the value stays";
    EXPECT_EQ(again.get_range(), (std::pair<double, double>{0.0, 1.0})) << "one end alone: the range stays";
}

}  // namespace
