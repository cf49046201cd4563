// Linked sliders: a move carries the others along by the same difference,
// once, keeping offsets past 0 and 1; Control moves one alone; a dead
// member is skipped.
#include <gtest/gtest.h>

#include <memory>

#include "widgetkinds/sliders/kvn_sliders_fixture.h"

namespace {

using kvn_test::placed_slider;
using member_set = kvn_widget_transformset_member::member_set;

// Links sliders into a set, moves one with setValue and checks how far the others follow and how
// often the owner hears of it. Each slider holds references to its partners, so a move spreads
// from whichever one is set.
class TransformSet : public kvn_test::slider_test {
protected:
    // Three sliders at 0.2, 0.5 and 0.9, each given the set of all three.
    void link_three() {
        a = &make(0.2f, 1);
        b = &make(0.5f, 2);
        c = &make(0.9f, 3);
        const member_set all{member_ref(a), member_ref(b), member_ref(c)};
        for (placed_slider* s : {a, b, c}) s->set_transform_set(all);
        // Creating and linking may already have been reported; clearing makes the counts cover
        // just the moves of the test.
        owner->heard.clear();
    }
    using member_ref = kvn_widget_transformset_member::member_ref;
    placed_slider* a = nullptr;
    placed_slider* b = nullptr;
    placed_slider* c = nullptr;
};

TEST_F(TransformSet, LinkedSlidersKeepTheirOffsetsPastTheEnds) {
    link_three();
    EXPECT_EQ(a->get_transform_set().size(), 2u) << "a member never links to itself";
    a->setValue(0.4f);
    EXPECT_FLOAT_EQ(b->get_value(), 0.7f);
    // The step is 0.2, so c is asked for 0.9 + 0.2 = 1.1. It shows 1 but remembers 1.1, and the
    // step back by 0.2 lands on 0.9 again.
    EXPECT_FLOAT_EQ(c->get_value(), 1.0f);
    EXPECT_NEAR(c->get_last_value(), 1.1f, 1e-6);
    a->setValue(0.2f);
    EXPECT_NEAR(b->get_value(), 0.5f, 1e-6);
    EXPECT_NEAR(c->get_value(), 0.9f, 1e-6);
    for (int index : {1, 2, 3}) EXPECT_EQ(heard(index, kvn_slider::kind_value_set), 2) << index;
}

TEST_F(TransformSet, WithoutKeepingTheRequestAClampedMemberComesBackShort) {
    link_three();
    c->keep_requested_value = 0;
    a->setValue(0.4f);
    a->setValue(0.2f);
    // With the request dropped, c starts back from the limited 1.0, and 1.0 - 0.2 gives 0.8.
    EXPECT_NEAR(c->get_value(), 0.8f, 1e-6);
}

TEST_F(TransformSet, CtrlMovesOneSliderAlone) {
    link_three();
    kvn_app_context::current().transform_linking().set_linking(0);
    a->setValue(0.4f);
    EXPECT_FLOAT_EQ(a->get_value(), 0.4f);
    EXPECT_FLOAT_EQ(b->get_value(), 0.5f);
    EXPECT_FLOAT_EQ(c->get_value(), 0.9f);
}

TEST_F(TransformSet, CrossLinkedGroupMovesEachMemberOnce) {
    link_three();
    b->setValue(0.6f);
    EXPECT_NEAR(a->get_value(), 0.3f, 1e-6);
    EXPECT_FLOAT_EQ(c->get_value(), 1.0f);
    // Since a and c also link back to b and to each other, an unguarded move would go round the
    // group again; a count of one rules that out.
    for (int index : {1, 2, 3}) EXPECT_EQ(heard(index, kvn_slider::kind_value_set), 1) << index;
    EXPECT_TRUE(kvn_app_context::current().transform_linking().guard_raised());
}

TEST_F(TransformSet, ADeadMemberIsSkippedAndDropped) {
    link_three();
    // The id is copied first because b points to a destroyed slider after the erase and must not
    // be used again.
    const std::uint32_t dead_id = b->get_id();
    std::erase_if(sliders, [dead_id](const auto& s) { return s->get_id() == dead_id; });
    // The dead partner still counts here; it is the next move that drops it.
    ASSERT_EQ(a->get_transform_set().size(), 2u);
    EXPECT_NO_THROW(a->setValue(0.3f));
    EXPECT_FLOAT_EQ(a->get_value(), 0.3f) << "the own value is set";
    EXPECT_NEAR(c->get_value(), 1.0f, 1e-6);
    EXPECT_EQ(a->get_transform_set().size(), 1u) << "the empty reference is pruned";
    EXPECT_TRUE(kvn_app_context::current().transform_linking().guard_raised());
}

TEST_F(TransformSet, AddAndRemoveOneMember) {
    placed_slider& first = make(0.1f);
    placed_slider& second = make(0.2f);
    first.add_to_transform_set(member_ref(&first));
    // Adding a slider to its own set has no effect, and below, adding the same partner twice
    // leaves one entry.
    EXPECT_TRUE(first.get_transform_set().empty());
    first.add_to_transform_set(member_ref(&second));
    first.add_to_transform_set(member_ref(&second));
    EXPECT_EQ(first.get_transform_set().size(), 1u);
    first.setValue(0.2f);
    // The step from 0.1 to 0.2 is carried over as 0.1, so second goes from 0.2 to 0.3.
    EXPECT_NEAR(second.get_value(), 0.3f, 1e-6);
    first.remove_from_transform_set(member_ref(&second));
    EXPECT_TRUE(first.get_transform_set().empty());
}

}  // namespace
