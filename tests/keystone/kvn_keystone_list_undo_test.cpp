// The keystone editor's element-list history: recording by mode, the
// length limit, discarding after undo, the redo warning and a deleted
// element coming back in place through the global undo history.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/config/kvn_config.h"
#include "keystone/kvn_keystone2element.h"
#include "keystone/kvn_keystone_element_fixture.h"
#include "keystone/kvn_keystone_list_undo.h"
#include "support/kvn_test_env.h"
#include "widgets/kvn_strong_ref.h"
#include "widgets/kvn_undo_mode.h"
#include "widgets/kvn_widget.h"
#include "widgets/undo_group_scope.h"
#include "widgets/undo_suspend_scope.h"

namespace {

using kvn_test::keystone_element_test;

// The list history as the editor carries it: a widget with the history as
// a second base.
class keystone_list_host : public kvn_widget, public kvn_keystone_list_undo {
public:
    int get_type_id() const override { return 31; }
    // Both bases have an undo, so the call is qualified: unqualified it would call itself. The
    // global history calls kvn_widget::undo, and this override carries that call on to the list
    // history.
    void undo() override { kvn_keystone_list_undo::undo(); }
    void redo() override { kvn_keystone_list_undo::redo(); }
};

class KeystoneListUndo : public keystone_element_test {
protected:
    void SetUp() override {
        keystone_element_test::SetUp();
        host = std::make_unique<keystone_list_host>();
        strong = std::make_unique<kvn_strong_ref>(*host);
    }
    void TearDown() override {
        // The strong reference refers to the host, so it goes first, then the host, and the base
        // fixture last.
        strong.reset();
        host.reset();
        keystone_element_test::TearDown();
    }

    // Records the list as it stands, inside an undo group of its own, so that each call makes a
    // separate step for the global history.
    void record(kvn_undo_mode mode = kvn_undo_mode::record) {
        undo_group_scope frame(undo_step::needs_every_object);
        host->push_undo_state(mode);
    }
    // Changes the list without recording it. A test calls record() afterwards to make the new list
    // a state.
    void set_list(const std::vector<kvn_keystone2element*>& list) {
        host->elements.clear();
        for (kvn_keystone2element* element : list) host->elements.emplace_back(element);
    }
    // Gives the raw targets, so lists are compared by the identity of their elements and by order.
    std::vector<kvn_keystone2element*> shown() const {
        std::vector<kvn_keystone2element*> out;
        for (const auto& entry : host->elements) out.push_back(entry.target());
        return out;
    }
    // The first stack is the one the step is taken from and the second receives it, which is why
    // global_redo swaps them.
    void global_undo() { undo_redo_group(history.undo_stack, history.redo_stack, &kvn_widget::undo, history.beeper()); }
    void global_redo() { undo_redo_group(history.redo_stack, history.undo_stack, &kvn_widget::redo, history.beeper()); }
    bool pending_holds_host() const {
        for (const auto& object : history.pending_step.objects)
            if (object.target() == host.get()) return true;
        return false;
    }

    std::unique_ptr<keystone_list_host> host;
    std::unique_ptr<kvn_strong_ref> strong;
};

TEST_F(KeystoneListUndo, RecordingFollowsTheModeAndTheSuspension) {
    struct mode_case {
        kvn_undo_mode mode;
        bool suspended;
        int states;
        bool entered;
    };
    // Suspension stops a plain record, but not the mode made for it. An initial state is kept in
    // the host's own history in either case, yet never enters the pending global step.
    const mode_case cases[] = {
        {kvn_undo_mode::record, false, 1, true},
        {kvn_undo_mode::record, true, 0, false},
        {kvn_undo_mode::record_even_when_suspended, true, 1, true},
        {kvn_undo_mode::initial_state, true, 1, false},
        {kvn_undo_mode::initial_state, false, 1, false},
    };
    for (const mode_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(c.mode) << " suspended " << c.suspended);
        // Each case needs a fresh host, as the expected counts start from an empty history. The
        // reference is released before its host is replaced.
        strong.reset();
        host = std::make_unique<keystone_list_host>();
        strong = std::make_unique<kvn_strong_ref>(*host);
        {
            // Held by pointer because the suspension applies only to some cases. It ends with this
            // block, before the checks.
            std::unique_ptr<undo_suspend_scope> quiet;
            if (c.suspended) quiet = std::make_unique<undo_suspend_scope>();
            host->push_undo_state(c.mode);
        }
        EXPECT_EQ(host->undo_state_count(), c.states);
        EXPECT_EQ(pending_holds_host(), c.entered);
        // Empties the pending step, so an entry from this case cannot be carried into the next
        // one.
        history.pending_step.objects.clear();
    }
}

TEST_F(KeystoneListUndo, RecordingAfterUndoDiscardsTheNewerStatesAndRedoThenOnlyWarns) {
    kvn_keystone2element& a = make_element();
    kvn_keystone2element& b = make_element();
    kvn_keystone2element& c = make_element();
    kvn_test::log_recorder log;
    set_list({&a});
    record();
    set_list({&a, &b});
    record();
    set_list({&a, &b, &c});
    record();

    // Positions count back from the newest state, which is 0. With three states, two undos reach
    // position 2, the oldest.
    host->undo();
    host->undo();
    EXPECT_EQ(shown(), (std::vector<kvn_keystone2element*>{&a}));
    EXPECT_EQ(host->undo_state_position(), 2);
    host->undo();  // the oldest state: nothing, silently
    EXPECT_EQ(host->undo_state_position(), 2);
    EXPECT_TRUE(log.texts(wxLOG_Debug).empty());

    set_list({&a, &c});
    // Recording at position 2 drops the two newer states and adds this one: 3 - 2 + 1 = 2, and the
    // position returns to 0.
    record();
    EXPECT_EQ(host->undo_state_count(), 2);
    EXPECT_EQ(host->undo_state_position(), 0);

    // The position is already 0, so the list stays as it is and one debug message is written. The
    // log was empty until here, so that message comes from this call.
    host->redo();
    EXPECT_EQ(shown(), (std::vector<kvn_keystone2element*>{&a, &c}));
    const std::vector<std::string> debug = log.texts(wxLOG_Debug);
    ASSERT_EQ(debug.size(), 1u);
    EXPECT_EQ(debug[0], "Warning: template <class T> class kvn_undoable::redo() - redo beyond history");

    host->undo();  // the state before the discarded ones
    EXPECT_EQ(shown(), (std::vector<kvn_keystone2element*>{&a}));
}

TEST_F(KeystoneListUndo, TheLimitDropsOneOldestStatePerRecording) {
    kvn_keystone2element& first = make_element();
    kvn_keystone2element& later = make_element();
    cfg->set(kvn_settings::performance_undo_steps, 25);
    set_list({&first});
    record();
    set_list({&later});
    // With the state of first this makes 26 recordings against a limit of 25, so exactly one state
    // is dropped, the one showing first.
    for (int i = 0; i < 25; ++i) record();
    EXPECT_EQ(host->undo_state_count(), 25);

    // A limit lowered at run time shrinks the history by one state a recording.
    cfg->set(kvn_settings::performance_undo_steps, 20);
    // A recording adds one state and drops one, so the count holds at 25 even though the limit is
    // now 20.
    record();
    EXPECT_EQ(host->undo_state_count(), 25);
    record();
    EXPECT_EQ(host->undo_state_count(), 25);

    // Thirty undos are more than the 24 steps available from 25 states, so the position stops at
    // 24.
    for (int i = 0; i < 30; ++i) host->undo();
    EXPECT_EQ(host->undo_state_position(), 24);
    EXPECT_EQ(shown(), (std::vector<kvn_keystone2element*>{&later}));  // the first state went
}

TEST_F(KeystoneListUndo, ADeletedElementComesBackInPlaceWithItsPivots) {
    kvn_keystone2element& a = make_element();
    kvn_keystone2element& b = make_element(3);
    kvn_keystone2element& c = make_element();
    // Both numbers are exact in binary, so the position can be compared for equality after the
    // undo.
    pivot_at(b, 4).set_position_xy(0.125f, -0.25f);
    set_list({&a, &b, &c});
    // The list has to be recorded before the deletion, or the undo would have no state with b to
    // return to.
    record();  // as when the editor's tab is activated

    {
        // Removal and recording share one group, so a single global undo reverts them. The push
        // comes after the removal because it stores the list as it then stands.
        undo_group_scope frame(undo_step::needs_every_object);
        remove_element_refs(host->elements, &b);
        host->push_undo_state(kvn_undo_mode::record);
    }
    EXPECT_EQ(shown(), (std::vector<kvn_keystone2element*>{&a, &c}));

    global_undo();
    EXPECT_EQ(shown(), (std::vector<kvn_keystone2element*>{&a, &b, &c}));
    EXPECT_EQ(host->elements.cursor, 0u);
    // The list only refers to its elements, so b outlives its removal. The count, 3 * 3, is
    // asserted before pivot 4 is read.
    ASSERT_EQ(b.pivots.size(), 9u);
    EXPECT_EQ(position_of(pivot_at(b, 4)), (std::pair<double, double>{0.125, -0.25}));

    global_redo();
    EXPECT_EQ(shown(), (std::vector<kvn_keystone2element*>{&a, &c}));
}

TEST_F(KeystoneListUndo, ListHelpersKeepTheOrderOfTheRest) {
    kvn_keystone2element& a = make_element();
    kvn_keystone2element& b = make_element();
    kvn_keystone2element& c = make_element();
    // b is listed twice, and one call has to remove both entries.
    set_list({&a, &b, &c, &b});
    remove_element_refs(host->elements, &b);
    EXPECT_EQ(shown(), (std::vector<kvn_keystone2element*>{&a, &c}));

    a.set_edit_mode(1);
    c.set_edit_mode(2);
    set_list({&c, &a, &b});
    // Set after the list was built: the entries refer to the elements, so the filter sees the mode
    // b has when it runs. c, in mode 2, drops out.
    b.set_edit_mode(1);
    keep_elements_in_edit_mode_1(host->elements);
    EXPECT_EQ(shown(), (std::vector<kvn_keystone2element*>{&a, &b}));

    // An entry without a target makes the filter throw, rather than being skipped or removed.
    host->elements.emplace_back();
    EXPECT_EQ(kvn_test::runtime_error_text([&] { keep_elements_in_edit_mode_1(host->elements); }), "Null pointer");
}

}  // namespace
