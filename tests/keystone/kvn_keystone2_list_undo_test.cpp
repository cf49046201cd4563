// The keystone editor's history of its element list: recording by force,
// the length limit, discarding after undo, the redo warning and a deleted
// element coming back in place through the global undo history; and the
// editor's keys reaching the selected pivots.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <wx/defs.h>

#include "foundation/config/kvn_config.h"
#include "keystone/elements/kvn_keystone2element.h"
#include "keystone/elements/kvn_keystone2pivot.h"
#include "keystone/kvn_keystone2.h"
#include "keystone/kvn_keystone_element_fixture.h"
#include "support/kvn_fake_keystone2_services.h"
#include "support/kvn_test_env.h"
#include "widgets/kvn_widget.h"
#include "widgets/undo/kvn_undo_mode.h"
#include "widgets/undo/undo_group_scope.h"
#include "widgets/undo/undo_suspend_scope.h"

namespace {

using kvn_test::keystone_element_test;

// The editor with its history's length and position in view.
class list_undo_editor : public kvn_keystone2 {
public:
    using kvn_keystone2::kvn_keystone2;
    std::size_t states() const { return undo_history.size(); }
    // Counts back from the newest state: 0 right after a recording, and 2 at the oldest of three
    // states.
    std::int32_t position() const { return undo_position; }
};

class KeystoneListUndo : public keystone_element_test {
protected:
    void SetUp() override {
        keystone_element_test::SetUp();
        // Set before the editor is made; the key test works out its expected step from this width.
        services.size = {1920, 1080};
        make_editor();
    }
    void TearDown() override {
        // The editor goes first, while the registry and the undo history of the base set-up still
        // exist.
        editor_ref.destroy_target();
        keystone_element_test::TearDown();
    }
    list_undo_editor& ed() { return *editor_ref; }
    // A new editor without the 1 x 1 grid it starts with.
    void make_editor() {
        // Also called in the middle of a test to start again with an empty history; on the first
        // call there is no editor to destroy yet.
        editor_ref.destroy_target();
        editor_ref = kvn_wptr<list_undo_editor>(new list_undo_editor(services));
        ed().clear_elements();
    }

    kvn_keystone2element& add(int pivots_per_side = 2) {
        kvn_keystone2element& made =
            ed().make_element<kvn_keystone2element>(ed(), t_kvn_keystone2element_base::rect4{-0.5f, -0.5f, 0.5f, 0.5f},
                                                    t_kvn_keystone2element_base::rect4{0.0f, 0.0f, 1.0f, 1.0f},
                                                    pivots_per_side, 10, kvn_keystone2element::type_plain);
        // Making an element does not list it, so it is appended as a second step. Neither step
        // records a state, which is why the tests call record() themselves.
        ed().append_element(kvn_wptr<kvn_keystone2element>(&made));
        return made;
    }
    // One drawn frame's recording of the list.
    void record(std::int32_t force = 0) {
        // The scope gathers what is pushed during the frame into one global undo step and closes
        // it when the function returns.
        undo_group_scope frame(undo_step::needs_every_object);
        ed().push_undo_state(force);
    }
    // Plain pointers in list order, so that tests compare which elements are shown and where, not
    // just how many.
    std::vector<kvn_keystone2element*> shown() {
        std::vector<kvn_keystone2element*> out;
        for (const auto& entry : ed().elements()) out.push_back(entry.target());
        return out;
    }
    // Undo and redo are the same operation with the two stacks exchanged: a step is taken from the
    // first, applied to its objects and put on the second.
    void global_undo() { undo_redo_group(history.undo_stack, history.redo_stack, &kvn_widget::undo, history.beeper()); }
    void global_redo() { undo_redo_group(history.redo_stack, history.undo_stack, &kvn_widget::redo, history.beeper()); }
    // Looks in the step that is still being gathered, so it is of use only before a group scope
    // has closed that step.
    bool pending_holds_editor() {
        for (const auto& object : history.pending_step.objects)
            if (object.target() == &ed()) return true;
        return false;
    }

    kvn_test::fake_keystone2_services services;
    kvn_wptr<list_undo_editor> editor_ref;
};

TEST_F(KeystoneListUndo, RecordingFollowsTheForceAndTheSuspension) {
    struct force_case {
        std::int32_t force;
        bool suspended;
        std::size_t states;
        bool entered;
    };
    // Force 0 records unless recording is suspended. Force 1 records and enters the editor in the
    // global step even then. Force 2 records in the editor's own history only, suspended or not.
    const force_case cases[] = {
        {0, false, 1, true}, {0, true, 0, false}, {1, true, 1, true}, {2, true, 1, false}, {2, false, 1, false},
    };
    for (const force_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "force " << c.force << " suspended " << c.suspended);
        make_editor();
        // Removes what the case before has entered, so that only this case's recording can be
        // found.
        history.pending_step.objects.clear();
        {
            // Held by pointer because only some cases suspend; the block ends the suspension
            // before the results are checked.
            std::unique_ptr<undo_suspend_scope> quiet;
            if (c.suspended) quiet = std::make_unique<undo_suspend_scope>();
            // Called without a group scope, unlike record(), so the pending step stays open for
            // the check.
            ed().push_undo_state(c.force);
        }
        EXPECT_EQ(ed().states(), c.states);
        EXPECT_EQ(pending_holds_editor(), c.entered);
    }
}

TEST_F(KeystoneListUndo, RecordingAfterUndoDiscardsTheNewerStatesAndRedoThenOnlyWarns) {
    kvn_test::log_recorder log;
    kvn_keystone2element& a = add();
    record();
    add();
    record();
    kvn_keystone2element& c = add();
    record();

    // The states are a, then a and b, then all three elements. Two steps back from the newest
    // reach the oldest, at position 2.
    ed().undo();
    ed().undo();
    EXPECT_EQ(shown(), (std::vector<kvn_keystone2element*>{&a}));
    EXPECT_EQ(ed().position(), 2);
    ed().undo();  // at the oldest state: nothing, silently
    EXPECT_EQ(ed().position(), 2);
    EXPECT_TRUE(log.texts(wxLOG_Debug).empty());

    ed().append_element(kvn_wptr<kvn_keystone2element>(&c));
    record();
    // Recording at position 2 drops the two newer states and adds the list of a and c: 1 + 1 = 2.
    EXPECT_EQ(ed().states(), 2u);
    EXPECT_EQ(ed().position(), 0);

    // Position 0 has nothing newer, so the list stays as it is and one debug message is logged.
    ed().redo();
    EXPECT_EQ(shown(), (std::vector<kvn_keystone2element*>{&a, &c}));
    const std::vector<std::string> debug = log.texts(wxLOG_Debug);
    ASSERT_EQ(debug.size(), 1u);
    EXPECT_EQ(debug[0], "Warning: template <class T> class kvn_undoable::redo() - redo beyond history");

    ed().undo();  // the state in front of the discarded ones
    EXPECT_EQ(shown(), (std::vector<kvn_keystone2element*>{&a}));
}

TEST_F(KeystoneListUndo, TheLimitDropsOneOldestStatePerRecording) {
    cfg->set(kvn_settings::performance_undo_steps, 25);
    record();  // the empty list
    kvn_keystone2element& only = add();
    // An unchanged list is recorded every time. With the empty list that makes 26 states, one over
    // the limit, so the oldest is dropped.
    for (int i = 0; i < 25; ++i) record();
    EXPECT_EQ(ed().states(), 25u);

    // A limit lowered at run time shrinks the history by one state a recording.
    cfg->set(kvn_settings::performance_undo_steps, 20);
    record();
    // One state is added and one dropped, so the count stays at 25 even though the limit is now
    // 20.
    EXPECT_EQ(ed().states(), 25u);

    // More steps than there are states: the undo stops at position 24, the oldest of 25, and the
    // calls beyond it change nothing.
    for (int i = 0; i < 30; ++i) ed().undo();
    EXPECT_EQ(ed().position(), 24);
    EXPECT_EQ(shown(), (std::vector<kvn_keystone2element*>{&only}));  // the empty list's state went
}

TEST_F(KeystoneListUndo, ADeletedElementComesBackInPlaceWithItsPivots) {
    kvn_keystone2element& a = add();
    kvn_keystone2element& b = add(3);
    kvn_keystone2element& c = add();
    // Pivot 4 is the centre of the 3 x 3 grid; it is moved so that the element can be told from a
    // freshly made one when it returns.
    pivot_at(b, 4).set_position_xy(0.125f, -0.25f);
    record();  // as when the editor's tab is activated

    {
        undo_group_scope frame(undo_step::needs_every_object);
        // The deletion records the list itself, so record() is not called. Being in one group, it
        // is taken back by a single global undo.
        ed().delete_element(kvn_wptr<kvn_keystone2element>(&b));
    }
    EXPECT_EQ(shown(), (std::vector<kvn_keystone2element*>{&a, &c}));

    global_undo();
    EXPECT_EQ(shown(), (std::vector<kvn_keystone2element*>{&a, &b, &c}));
    EXPECT_EQ(ed().elements().cursor, 0u);
    // The reference b is still good here because a deleted element is kept for undo. The count is
    // checked first, since pivot 4 is read next.
    ASSERT_EQ(b.pivots.size(), 9u);
    // An exact comparison works because 0.125 and -0.25 have exact binary values.
    EXPECT_EQ(position_of(pivot_at(b, 4)), (std::pair<double, double>{0.125, -0.25}));

    global_redo();
    EXPECT_EQ(shown(), (std::vector<kvn_keystone2element*>{&a, &c}));
}

TEST_F(KeystoneListUndo, TheEditorsKeysNudgeItsSelectedPivots) {
    kvn_keystone2element& element = add();
    kvn_keystone2pivot& pivot = pivot_at(element, 0);
    const std::pair<double, double> start = position_of(pivot);
    kvn_selectablepivot<kvn_keystone2pivot>::select(&pivot, true);
    wxKeyEvent raw(wxEVT_CHAR);
    raw.m_keyCode = WXK_RIGHT;
    raw.SetShiftDown(true);
    // The same raw event is sent twice, and the kind it is wrapped with decides: as a character it
    // moves the pivot, as key-down it is left alone.
    EXPECT_EQ(ed().handle_event(kvn_wxkeyevent(raw, kvn_wxkeyevent::character)),
              t_eventreceiver_event_result::event_consumed);
    // With Shift the step is 10 pixels of the 1920 wide output, about 0.0052. The tolerance allows
    // for float rounding, while y must not change at all.
    EXPECT_NEAR(position_of(pivot).first, start.first + 10.0 / 1920, 1e-7);
    EXPECT_EQ(position_of(pivot).second, start.second);
    // Key-down passes on to the views' own keys.
    EXPECT_EQ(ed().handle_event(kvn_wxkeyevent(raw, kvn_wxkeyevent::key_down)),
              t_eventreceiver_event_result::event_not_consumed);
}

}  // namespace
