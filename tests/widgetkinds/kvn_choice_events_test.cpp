// Choices and toggleable text buttons through mouse events: value and what
// the target hears, in order; the "Choice" element.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <string>
#include <utility>
#include <vector>

#include "kvn_skinbuttons_fixture.h"
#include "widgetkinds/buttons/kvn_toggleabletextbutton.h"
#include "widgetkinds/kvn_choice.h"
#include "widgetkinds/kvn_openpanelchoice.h"
#include "widgets/events/kvn_mouse_dispatch.h"
#include "widgets/kvn_main_frame_scope.h"

namespace {

using events = std::vector<int>;
using kvn_test::heard_list;

namespace choice_mouse = kvn_mouse_kind;
// These are the kinds a target hears when the value is set to 1 and to 0, apart from the mouse
// event that caused the change.
constexpr float set_high = kvn_button::kind_value_high;
constexpr float set_low = kvn_button::kind_value_low;

struct event_case {
    const char* what;
    // The mouse kinds are sent in this order to a fresh widget whose value is 0.
    events sequence;
    float value;
    // Pairs of the value at the moment of the notification and its kind, in the order heard.
    heard_list notifications;
};

// The events share one point, 5, 5. The last field is -1 for a hover and 0 for the other kinds.
void send(kvn_widget& widget, const events& sequence) {
    for (const int kind : sequence)
        widget.handle_mouseevent(t_widget_mouse_event{5, 5, kind, kind == choice_mouse::hover ? -1 : 0});
}

using ChoiceEvents = kvn_test::with_main_frame<kvn_test::registry_test>;

TEST_F(ChoiceEvents, AReleaseTogglesTheChoiceAndTheTargetHearsTheValueThenTheEvent) {
    // In a click the hover and the press still carry the old value 0. The release first sets the
    // value, which is heard as 1 with set_high, and then passes itself on with the new value. A
    // double click is passed on but leaves the value at 0.
    const event_case cases[] = {
        {"one release", {choice_mouse::release}, 1.0f, {{1, set_high}, {1, choice_mouse::release}}},
        {"two releases",
         {choice_mouse::release, choice_mouse::release},
         0.0f,
         {{1, set_high}, {1, choice_mouse::release}, {0, set_low}, {0, choice_mouse::release}}},
        {"a click",
         {choice_mouse::hover, choice_mouse::press, choice_mouse::release},
         1.0f,
         {{0, choice_mouse::hover}, {0, choice_mouse::press}, {1, set_high}, {1, choice_mouse::release}}},
        {"a double click toggles nothing", {choice_mouse::double_click}, 0.0f, {{0, choice_mouse::double_click}}},
    };
    for (const event_case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both kinds of choice must behave alike. Each pass makes its own widget, because a value
        // left over from the pass before would turn the expected 1 into 0.
        for (const bool open_panel : {false, true}) {
            std::unique_ptr<kvn_choice> choice = open_panel ? std::make_unique<kvn_openpanelchoice>()
                                                            : std::make_unique<kvn_choice>(kvn_skin_elements::choice);
            kvn_test::notification_log owner;
            choice->set_target(owner.self(), 3);
            send(*choice, c.sequence);
            EXPECT_FLOAT_EQ(choice->get_value(), c.value);
            EXPECT_EQ(owner.values_and_kinds(), c.notifications);
            // The number given to set_target comes back as the id, so an owner can tell its
            // widgets apart.
            for (const auto& n : owner.heard) EXPECT_FLOAT_EQ(n.id, 3.0f);
            EXPECT_FALSE(choice->is_pressed());
        }
    }
}

TEST_F(ChoiceEvents, AToggleableTextButtonTellsItsTargetOnceFromTheTextButtonPart) {
    // Unlike a choice, this button does not announce the value change made by a release. The
    // release alone is heard, already with the new value, so two releases give two notifications
    // and not four.
    const event_case cases[] = {
        {"one release", {choice_mouse::release}, 1.0f, {{1, choice_mouse::release}}},
        {"two releases",
         {choice_mouse::release, choice_mouse::release},
         0.0f,
         {{1, choice_mouse::release}, {0, choice_mouse::release}}},
        {"a click",
         {choice_mouse::hover, choice_mouse::press, choice_mouse::release},
         1.0f,
         {{0, choice_mouse::hover}, {0, choice_mouse::press}, {1, choice_mouse::release}}},
    };
    for (const event_case& c : cases) {
        SCOPED_TRACE(c.what);
        kvn_toggleabletextbutton button;
        kvn_test::notification_log owner;
        button.set_target(owner.self(), 2);
        send(button, c.sequence);
        EXPECT_FLOAT_EQ(button.get_value(), c.value);
        EXPECT_EQ(owner.values_and_kinds(), c.notifications);
        // The quiet toggle must not cost the button its target, or later events would go unheard.
        EXPECT_EQ(button.get_target().target(), &owner) << "the target is back";
    }

    // The text button part's flags are the ones that show.
    kvn_toggleabletextbutton button;
    // There is no release here, so that both flags are still set when they are read.
    send(button, {choice_mouse::hover, choice_mouse::press});
    EXPECT_TRUE(button.is_hovered());
    EXPECT_TRUE(button.is_pressed());
    EXPECT_EQ(button.get_type_id(), kvn_widget_kind::choice);
    kvn_test::notification_log owner;
    button.set_target(owner.self(), 2);
    // A value set from code is announced with set_high, although the same change made by a mouse
    // release is not.
    button.setValue(1.0f);
    EXPECT_EQ(owner.values_and_kinds(), (heard_list{{1, set_high}})) << "one widget part: one notification";
}

TEST_F(ChoiceEvents, ChoicesAreOfTheChoiceKindAndOtherButtonsOfTheButtonKind) {
    kvn_skinnedbutton skinned(kvn_skin_elements::zoom_slider_button, true);
    kvn_choice choice(kvn_skin_elements::choice);
    kvn_openpanelchoice panel;
    kvn_toggleabletextbutton toggle;
    EXPECT_EQ(skinned.get_type_id(), kvn_widget_kind::button);
    // The casts give the list one element type, which the three different classes would not
    // provide by themselves.
    for (const kvn_widget* w :
         {static_cast<kvn_widget*>(&choice), static_cast<kvn_widget*>(&panel), static_cast<kvn_widget*>(&toggle)}) {
        EXPECT_EQ(w->get_type_id(), kvn_widget_kind::choice);
    }
    TiXmlElement parent("Parent");
    skinned.store_xml(&parent);
    EXPECT_EQ(std::string(parent.FirstChildElement()->Value()), "Button");
}

TEST_F(ChoiceEvents, ChoicesAreStoredAsChoiceElementsAndReadBack) {
    kvn_choice choice(kvn_skin_elements::choice);
    kvn_toggleabletextbutton toggle;
    for (kvn_button* stored : {static_cast<kvn_button*>(&choice), static_cast<kvn_button*>(&toggle)}) {
        // The left edge 0.5 and the right edge 2 are the numbers looked for after loading.
        stored->set_bbox(kvn_rect(0.5f, 0, 2, 1));
        stored->setValue(1.0f);
        TiXmlElement parent("Parent");
        stored->store_xml(&parent);
        const TiXmlElement* element = parent.FirstChildElement();
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(std::string(element->Value()), "Choice");
        EXPECT_STREQ(element->Attribute("value"), "1");
        ASSERT_NE(element->FirstChildElement("InnerWidget"), nullptr);

        // The reader has a different skin element from the stored widget, and it takes elements
        // written by a choice and by a toggleable text button alike. Here load_xml is given the
        // element itself, not its parent.
        kvn_choice loaded(kvn_skin_elements::layer_choice);
        loaded.load_xml(element, 1);
        EXPECT_FLOAT_EQ(loaded.get_value(), 1.0f);
        EXPECT_FLOAT_EQ(loaded.get_bbox().x1, 0.5f);
        const TiXmlElement bare("Choice");  // no value, no widget part: both stay
        loaded.load_xml(&bare, 1);
        // A new choice has the value 0, so a 1 here can only come from the first load. A bare
        // element that reset the value would show.
        EXPECT_FLOAT_EQ(loaded.get_value(), 1.0f);
        EXPECT_FLOAT_EQ(loaded.get_bbox().x2, 2.0f);
    }
}

}  // namespace
