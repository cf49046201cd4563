// The animation controller with fake animated pivots: the per-frame step
// through the curve, states, "Set Selection" from a pointer and from remote
// control, "Show", members that go, and the XML by stored id pairs.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <memory>
#include <vector>

#include "foundation/files/kvn_fake_modal_dialogs.h"
#include "kvn_splinecontrol_fixture.h"
#include "widgetkinds/animation/kvn_animateablebase.h"
#include "widgetkinds/animation/kvn_animationcontroller.h"

namespace kvn_test {
namespace {

// A pivot that moves in x between two stored x values.
class animated_fake : public kvn_pivot, public kvn_animateablebase {
public:
    animated_fake() : kvn_pivot(false) {}
    // A gap is filled with the present x, so storing state 1 first creates states 0 and 1 with the
    // same value. Negative numbers are dropped before the cast could turn them into huge indices.
    void store_state(std::int32_t n) override {
        if (n < 0) return;
        while (states.size() <= static_cast<std::size_t>(n)) states.push_back(get_x());
        states[static_cast<std::size_t>(n)] = get_x();
    }
    void clear_states() override { states.clear(); }
    void apply_position(float t) override {
        // Recorded even when there are no states to move between, so a test can count the calls
        // without storing any.
        applied.push_back(t);
        // Linear between the first two states: 0.1 and 0.5 at t 0.5 give 0.3.
        if (states.size() >= 2) set_x(states[0] + (states[1] - states[0]) * t);
    }
    std::vector<float> states;
    std::vector<float> applied;
};

class controller_test : public spline_test {
protected:
    // The controller goes before the fakes because its set holds plain pointers to them; the base
    // class is torn down last.
    void TearDown() override {
        controller.reset();
        fakes.clear();
        spline_test::TearDown();
    }
    kvn_animationcontroller& make_controller() {
        controller = std::make_unique<kvn_animationcontroller>();
        // The source reads the member at the time of the call, so a test may change the selection
        // after making the controller.
        controller->set_selection_source([this] { return selected; });
        return *controller;
    }
    // The fixture owns the fake. Each is allocated on its own, so the returned reference stays
    // valid when the vector grows.
    animated_fake& make_fake(float x) {
        fakes.push_back(std::make_unique<animated_fake>());
        fakes.back()->set_x(x);
        return *fakes.back();
    }
    // Presses a button by its index without handing over any dialogs, which is the path of a
    // remote press.
    void press(std::int32_t index) {
        controller->receive_notification(t_widget_notification{static_cast<float>(index), 0.0f, 0.0f, 1.0f});
    }

    std::unique_ptr<kvn_animationcontroller> controller;
    std::vector<std::unique_ptr<animated_fake>> fakes;
    std::vector<kvn_animateablebase*> selected;
};

TEST_F(controller_test, the_position_applies_once_per_change_through_the_curve) {
    kvn_animationcontroller& c = make_controller();
    animated_fake& a = make_fake(0.0f);
    c.add_animateable(&a);
    c.setValue(0.3f);
    c.update();
    // The same value again must not reach the members a second time.
    c.setValue(0.3f);
    c.update();
    ASSERT_EQ(a.applied.size(), 1u);
    EXPECT_NEAR(a.applied[0], 0.3f, 1e-6f);  // the diagonal curve
    EXPECT_FLOAT_EQ(c.animation_curve().get_position(), 0.3f);
    // A few float steps away from 0.3f, yet it counts as a change: the comparison has no
    // tolerance.
    c.setValue(0.3000001f);
    c.update();
    EXPECT_EQ(a.applied.size(), 2u);
    // A changed curve maps the position: Flat holds the first pivot's y.
    c.animation_curve().set_curve({{0.0, 0.2}, {1.0, 0.9}}, kvn_splinecontrol::loop_hold, kvn_splinecontrol::flat);
    // The pivot at x 0 holds its 0.2 up to the next pivot at x 1. A straight line would give 0.62
    // here.
    c.setValue(0.6f);
    c.update();
    EXPECT_NEAR(a.applied.back(), 0.2f, 1e-6f);
    // The slider's and the curve's moves set the value.
    c.position_slider().kvn_widget::setValue(0.45f);
    // The first number tells which part moved, 0 for the slider and 5 below for the curve; the
    // other part has to follow.
    c.receive_notification(t_widget_notification{0.0f, 0.0f, 0.0f, -1.0f});
    EXPECT_FLOAT_EQ(c.animation_curve().get_position(), 0.45f);
    c.animation_curve().set_position(0.7f);
    c.receive_notification(t_widget_notification{5.0f, 0.0f, 0.0f, -1.0f});
    EXPECT_FLOAT_EQ(c.position_slider().get_value(), 0.7f);
}

TEST_F(controller_test, states_move_the_set_halfway) {
    kvn_animationcontroller& c = make_controller();
    animated_fake& a = make_fake(0.1f);
    animated_fake& b = make_fake(0.4f);
    selected = {&a, &b};
    press(kvn_animationcontroller::set_selection_index);  // empty set: no question needed
    EXPECT_EQ(c.animation_set().size(), 2u);
    // State 2 before state 1: the fake fills both places with the present x, hence two states
    // after one press.
    press(kvn_animationcontroller::state2_index);
    EXPECT_EQ(a.states.size(), 2u);
    press(kvn_animationcontroller::state1_index);
    a.set_x(0.5f);
    b.set_x(0.8f);
    // Overwrites only the second state, so a runs from 0.1 to 0.5 and b from 0.4 to 0.8, and
    // halfway is 0.3 and 0.6.
    press(kvn_animationcontroller::state2_index);
    c.setValue(0.5f);
    c.update();
    EXPECT_NEAR(a.get_x(), 0.3f, 1e-6f);
    EXPECT_NEAR(b.get_x(), 0.6f, 1e-6f);
}

// The set starts with a and one stored state while b is selected, so a changed set or lost states
// show up in the checks. Passing the dialogs to set_animation_set stands for the pointer.
TEST_F(controller_test, set_selection_asks_a_pointer_and_never_a_remote_press) {
    kvn_animationcontroller& c = make_controller();
    animated_fake& a = make_fake(0.1f);
    animated_fake& b = make_fake(0.2f);
    c.add_animateable(&a);
    c.store_state(0);
    selected = {&b};
    fake_modal_dialogs dialogs;
    struct answer_case {
        int answer;
        std::size_t members;
        bool states_kept;
    };
    // No and Cancel have the same outcome, and each round adds one box to the count.
    for (const answer_case& test : {answer_case{wxID_NO, 1u, true}, answer_case{wxID_CANCEL, 1u, true}}) {
        dialogs.answer_box(test.answer);
        c.set_animation_set(&dialogs);
        EXPECT_EQ(c.animation_set().size(), test.members);
        EXPECT_EQ(!a.states.empty(), test.states_kept);
    }
    EXPECT_EQ(dialogs.boxes().size(), 2u);
    EXPECT_EQ(dialogs.boxes()[0].caption, wxString("Change animation set"));

    // Remote: nothing asked, nothing changed.
    press(kvn_animationcontroller::set_selection_index);
    // b is still selected, but the set already has a member. Only with an empty set does such a
    // press take the selection, as in states_move_the_set_halfway.
    EXPECT_EQ(dialogs.boxes().size(), 2u);
    EXPECT_EQ(c.animation_set().size(), 1u);
    EXPECT_FALSE(a.states.empty());

    // Yes with nothing selected: states cleared, the message shown, members kept.
    selected.clear();
    dialogs.answer_box(wxID_YES);
    c.set_animation_set(&dialogs);
    // Two boxes from the loop, then the question and the message, which makes the message index 3.
    ASSERT_EQ(dialogs.boxes().size(), 4u);
    EXPECT_EQ(dialogs.boxes()[3].message, wxString("No pivots selected"));
    EXPECT_TRUE(a.states.empty());
    EXPECT_EQ(c.animation_set().size(), 1u);

    // Yes with a selection adds it.
    selected = {&b};
    dialogs.answer_box(wxID_YES);
    c.set_animation_set(&dialogs);
    // b joins a; the old member is not replaced.
    EXPECT_EQ(c.animation_set().size(), 2u);
}

TEST_F(controller_test, show_selects_the_members_and_a_destroyed_member_leaves) {
    kvn_animationcontroller& c = make_controller();
    animated_fake& a = make_fake(0.1f);
    // A bystander outside the set, which "Show" must leave unselected.
    make_fake(0.2f);
    c.add_animateable(&a);
    press(kvn_animationcontroller::show_index);
    EXPECT_EQ(kvn_pivot::get_selection().size(), 1u);
    EXPECT_TRUE(kvn_pivot::is_selected(&a));
    // The selection is shared by all pivots, so it is emptied here to let the last check start
    // from nothing.
    kvn_pivot::clear_selection();
    // Destroys a, and the reference is dangling from here on. The set has to drop the member by
    // itself, or the update and "Show" below would use a dead pointer.
    fakes.erase(fakes.begin());
    EXPECT_TRUE(c.animation_set().empty());
    c.setValue(0.9f);
    c.update();
    press(kvn_animationcontroller::show_index);
    EXPECT_TRUE(kvn_pivot::get_selection().empty());
}

TEST_F(controller_test, xml_keeps_the_curve_and_finds_members_by_stored_ids) {
    kvn_animationcontroller& c = make_controller();
    animated_fake& a = make_fake(0.1f);
    animated_fake& b = make_fake(0.2f);
    c.add_animateable(&a);
    c.add_animateable(&b);
    c.animation_curve().set_curve_type(kvn_splinecontrol::akima);
    TiXmlElement parent("Keystone");
    c.store_xml(&parent);
    const TiXmlElement* stored = parent.FirstChildElement("AnimationController");
    ASSERT_NE(stored, nullptr);
    ASSERT_NE(stored->FirstChildElement("SplineCurve"), nullptr);

    // The widgets of the same load register their stored ids.
    constexpr std::int32_t load_mode = 77;
    animated_fake& a2 = make_fake(0.0f);
    animated_fake& b2 = make_fake(0.0f);
    // Maps the id that a was stored under to a2, as loading a2 would. This must come before
    // load_xml and use the same load mode, or the controller could not find its members. std::stoi
    // throws unless the id begins with a number.
    registry->set_by_id_pair(a2.self(), std::stoi(a.get_address_or_id().utf8_string()), load_mode);
    registry->set_by_id_pair(b2.self(), std::stoi(b.get_address_or_id().utf8_string()), load_mode);
    auto loaded = std::make_unique<kvn_animationcontroller>();
    loaded->load_xml(&parent, load_mode);
    // The new widgets are expected, although a and b are still alive under their own ids.
    EXPECT_EQ(loaded->animation_set(), (std::set<kvn_animateablebase*>{&a2, &b2}));
    EXPECT_EQ(loaded->animation_curve().get_curve_type(), kvn_splinecontrol::akima);
    loaded.reset();
}

}  // namespace
}  // namespace kvn_test
