// The animation controller over keystone pivots: two recorded states and a
// position between them, applied once a change, and the set found again
// after the pivots and the controller were stored and loaded.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <set>

#include "keystone/elements/kvn_keystone2element.h"
#include "keystone/elements/kvn_keystone2pivot.h"
#include "keystone/kvn_keystone_element_fixture.h"
#include "widgetkinds/animation/kvn_animationcontroller.h"

namespace {

using kvn_test::keystone_element_test;
using keystone_animation_test = keystone_element_test;

// The pivot's place is recorded as state 0 and then as state 1 before the position is used,
// because update() works out the pivot's place from the two recorded ones.
TEST_F(keystone_animation_test, PositionMovesTheSetBetweenItsTwoStatesOncePerChange) {
    kvn_keystone2element& element = make_element();
    kvn_keystone2pivot& pivot = pivot_at(element, 0);
    kvn_animationcontroller controller;
    controller.add_animateable(&pivot);

    pivot.set_position_xy(0.0f, 0.0f);
    controller.store_state(0);
    pivot.set_position_xy(1.0f, -2.0f);
    controller.store_state(1);

    // A quarter of the way from (0, 0) to (1, -2) is x = 0.25 and y = 0.25 * -2 = -0.5. The pivot
    // moves in update(), after the position was set.
    controller.setValue(0.25f);
    controller.update();
    EXPECT_NEAR(pivot.get_x(), 0.25, 1e-6);
    EXPECT_NEAR(pivot.get_y(), -0.5, 1e-6);

    // The pivot is moved by hand to a place the states can't give. Had the second update() applied
    // 0.25 again, x would be back at 0.25 instead of 7.
    pivot.set_position_xy(7.0f, 7.0f);
    controller.update();
    EXPECT_EQ(pivot.get_x(), 7.0f) << "an unchanged position applies nothing";
    // Position 1 is state 1 itself, so x becomes 1. This also shows that a new position is applied
    // over the place set by hand.
    controller.position_slider().setValue(1.0f);
    controller.update();
    EXPECT_NEAR(pivot.get_x(), 1.0, 1e-6) << "the slider's own address drives it too";

    controller.clear_all_states();
    EXPECT_TRUE(pivot.get_states().empty());
    EXPECT_EQ(controller.animation_set().size(), 1u) << "clearing keeps the set";
}

TEST_F(keystone_animation_test, StoredSetIsFoundAgainAmongTheWidgetsOfTheSameLoad) {
    kvn_keystone2element& element = make_element();
    kvn_animationcontroller controller;
    controller.set_title("stage left");
    controller.add_animateable(&pivot_at(element, 1));
    controller.add_animateable(&pivot_at(element, 2));

    TiXmlElement root("KovantaKeystone2File");
    element.store_xml(&root);
    controller.store_xml(&root);
    const TiXmlElement* stored = root.FirstChildElement("AnimationController");
    ASSERT_NE(stored, nullptr);
    EXPECT_STREQ(stored->Attribute("animationtitle"), "stage left");

    constexpr std::int32_t load_mode = 4242;
    kvn_keystone2element& loaded = make_element();
    // The element is loaded before the controller, with the same mode, so that its pivots exist
    // when the controller looks for its members. The pivots of the stored element are still alive,
    // so the set could wrongly point at those.
    loaded.load_xml(root.FirstChildElement("Keystone2Element"), load_mode);
    kvn_animationcontroller again;
    again.load_xml(&root, load_mode);
    EXPECT_EQ(again.get_title(), "stage left");
    // The sets are compared by address, so equality means exactly pivots 1 and 2 of the loaded
    // element.
    EXPECT_EQ(again.animation_set(), (std::set<kvn_animateablebase*>{&pivot_at(loaded, 1), &pivot_at(loaded, 2)}));

    TiXmlElement without("KovantaKeystone2File");
    again.load_xml(&without, load_mode);
    EXPECT_EQ(again.animation_set().size(), 2u) << "no controller element changes nothing";
}

}  // namespace
