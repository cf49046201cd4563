// Undo history: per-object histories, the global steps built by group
// scopes, stale steps, the step limit, suspension and the redo stack.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "foundation/config/kvn_config.h"
#include "foundation/report/kvn_beeper.h"
#include "support/kvn_scoped_install.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_strong_ref.h"
#include "widgets/kvn_widget.h"
#include "widgets/undo/kvn_undo_history.h"
#include "widgets/undo/kvn_undo_mode.h"
#include "widgets/undo/kvn_undoable.h"
#include "widgets/undo/undo_group_scope.h"
#include "widgets/undo/undo_suspend_scope.h"

namespace {

// Drives kvn_undo_history with widgets whose state is a single int, then checks values, stacks,
// log lines and beeps. A recorded change goes two ways: the state enters the widget's own history,
// and the widget enters the pending step. A group scope commits what was pending when it opens and
// its own changes when it closes. Undo takes a step from one stack, calls undo on its objects and
// puts the step on the other stack; redo does the reverse. Each test installs a history of its
// own, which the widgets and scopes then use.
const char* const empty_stack_line = "undo warning: stack empty";
const char* const redo_beyond_line = "Warning: template <class T> class kvn_undoable::redo() - redo beyond history";

// An undoable widget whose state is one number.
class counter_widget : public kvn_widget, public kvn_undoable<int> {
public:
    int value = 0;
    std::vector<int> released;          // states handed to release_undo_state, in order
    std::vector<bool> applied_quietly;  // whether recording was suspended at each apply
    // Shared by several widgets to show the order of calls across them; null means no logging.
    std::vector<const kvn_widget*>* call_log = nullptr;
    bool allow_undo = true;
    bool fail_apply = false;

    // The value is set before the push, so the front of the history is the current state: after an
    // initial 0, set(2) gives {2, 0}.
    void set(int v, kvn_undo_mode mode = kvn_undo_mode::record) {
        value = v;
        push_undo_state(mode);
    }
    std::deque<int> history() const { return undo_history; }
    // Index into the history of the state now applied: 0 is the newest, higher numbers are older.
    int position() const { return undo_position; }

    int get_type_id() const override { return kvn_widget_kind::button; }

    int get_undo_state() override { return value; }
    void set_undo_state(int state) override {
        // Noted before the possible throw, so a failing apply is listed as well.
        applied_quietly.push_back(kvn_app_context::current().undo_history().is_suspended());
        if (fail_apply) throw std::runtime_error("apply failed");
        value = state;
    }
    void release_undo_state(int state) override { released.push_back(state); }
    bool can_undo() override { return allow_undo; }
    void undo() override {
        // Logged first, so the call shows up even when the undo itself is refused.
        if (call_log) call_log->push_back(this);
        kvn_undoable<int>::undo();
    }
    // A call through kvn_widget::redo, as the fixture makes it, arrives here and is passed on to
    // the object's history.
    void redo() override { kvn_undoable<int>::redo(); }
};

// An undoable record that is no widget.
class plain_undoable : public kvn_undoable<int> {
public:
    int get_undo_state() override { return 0; }
    void set_undo_state(int) override {}
    std::size_t states() const { return undo_history.size(); }
};

// A widget with its strong owner, as the widget registry would hold it; the
// strong reference goes before the widget is deleted.
struct owned_counter {
    std::unique_ptr<counter_widget> widget = std::make_unique<counter_widget>();
    // Declared after widget, so it is built on a live object and released before that object is
    // deleted.
    kvn_strong_ref strong{*widget};

    // Runs in the body, when the strong reference exists already; without one the push would
    // throw.
    explicit owned_counter(int initial = 0) { widget->set(initial, kvn_undo_mode::initial_state); }
    counter_widget* operator->() const { return widget.get(); }
    // Keeps the same order by hand. Afterwards widget is null, so callers must test it before
    // using the arrow operator.
    void destroy() {
        strong.release();
        widget.reset();
    }
};

// Records the tones it is asked for.
class beep_recorder final : public kvn_beeper {
public:
    std::vector<std::pair<int, int>> beeps;
    void beep(int frequency_hz, int duration_ms) override { beeps.emplace_back(frequency_hz, duration_ms); }
};

// Each test records into a history of its own.
class UndoHistory : public ::testing::Test {
protected:
    beep_recorder beeper;
    std::vector<std::pair<int, int>>& beeps = beeper.beeps;
    // The order of these members matters: the history needs the beeper, and each install needs its
    // object. Destruction in reverse withdraws the installs first.
    kvn_undo_history history{beeper};
    kvn_scoped_install<kvn_undo_history> installed{history};
    kvn_test::temp_home home;
    kvn_test::scratch_config cfg;
    kvn_scoped_install<kvn_config> config_installed{*cfg};
    kvn_test::log_recorder log;

    // Undo and redo are one function with the two stacks exchanged and a different member to call.
    void undo() { undo_redo_group(history.undo_stack, history.redo_stack, &kvn_widget::undo, history.beeper()); }
    void redo() { undo_redo_group(history.redo_stack, history.undo_stack, &kvn_widget::redo, history.beeper()); }
    // What one drawn frame does around its changes.
    template <class F>
    static void frame(F&& changes, int group = undo_step::needs_every_object) {
        // Opening the scope commits what was recorded earlier; closing it commits what changes()
        // recorded, as one step.
        undo_group_scope scope(group);
        changes();
    }
    std::vector<std::string> debug_lines() const { return log.texts(wxLOG_Debug); }
    void set_limit(int steps) { cfg->set(kvn_settings::performance_undo_steps, steps); }
};

TEST_F(UndoHistory, FrameChangesUndoAndRedoAsOneStep) {
    owned_counter a, b;
    EXPECT_TRUE(history.undo_stack.empty());  // initial states make no step
    std::vector<const kvn_widget*> calls;
    a->call_log = b->call_log = &calls;

    frame([&] {
        a->set(1);
        a->set(2);
        a->set(3);  // held once in the step
        b->set(10);
    });
    frame([&] { b->set(11); });
    ASSERT_EQ(history.undo_stack.size(), 2u);
    EXPECT_EQ(history.undo_stack.front().objects.size(), 2u);

    undo();
    EXPECT_EQ(b->value, 10);
    undo();
    // The history is {3, 2, 1, 0}, but the step holds the widget once, so undoing the frame goes
    // from 3 to 2 and not to 0.
    EXPECT_EQ(a->value, 2);  // one state back only
    EXPECT_EQ(b->value, 0);
    // The first entry belongs to the undo of b's own frame; only the rest come from the step with
    // both objects.
    EXPECT_TRUE(std::is_sorted(calls.begin() + 1, calls.end()));  // ascending object address
    EXPECT_TRUE(history.undo_stack.empty());
    EXPECT_EQ(history.redo_stack.size(), 2u);

    redo();
    EXPECT_EQ(a->value, 3);
    EXPECT_EQ(b->value, 10);
    redo();
    EXPECT_EQ(b->value, 11);
    EXPECT_EQ(history.undo_stack.size(), 2u);
    EXPECT_TRUE(history.redo_stack.empty());
    EXPECT_EQ(a->applied_quietly, std::vector<bool>(2, true));  // states are applied without recording
}

TEST_F(UndoHistory, ScopesSeparateStepsAndPassTheirGroup) {
    owned_counter a, b;
    a->set(1);  // recorded outside any scope
    {
        undo_group_scope outer(undo_step::apply_to_survivors);  // commits a's change, with the pending group 0
        b->set(1);
        {
            undo_group_scope inner(undo_step::needs_every_object);  // commits b's change apart
            a->set(2);
        }
        b->set(2);
    }
    // One step each for a = 1, b = 1, a = 2 and b = 2.
    ASSERT_EQ(history.undo_stack.size(), 4u);
    std::vector<int> groups;
    for (const auto& step : history.undo_stack) groups.push_back(step.group);
    const int all = undo_step::needs_every_object;
    // A scope's group applies when the scope closes: b = 1 was set inside outer, but inner
    // committed it while the pending group was still 0. Only b = 2 carries outer's group.
    EXPECT_EQ(groups, (std::vector<int>{all, all, all, undo_step::apply_to_survivors}));
    EXPECT_EQ(history.pending_step.group, undo_step::apply_to_survivors);  // kept until a scope changes it

    a->set(3);
    { undo_group_scope next(undo_step::needs_every_object); }  // the step recorded before it carries group 1
    EXPECT_EQ(history.undo_stack.back().group, undo_step::apply_to_survivors);
    EXPECT_EQ(history.pending_step.group, undo_step::needs_every_object);

    undo_group_scope empty(5);  // another group; nothing pending: no step
    // The four steps above and the one for a = 3.
    EXPECT_EQ(history.undo_stack.size(), 5u);
}

TEST_F(UndoHistory, EmptyStackLogsAndBeeps) {
    undo();
    redo();
    // Both directions log the same line, since they share one function.
    EXPECT_EQ(debug_lines(), (std::vector<std::string>{empty_stack_line, empty_stack_line}));
    EXPECT_EQ(beeps, (std::vector<std::pair<int, int>>{{360, 30}, {360, 30}}));
    EXPECT_TRUE(history.undo_stack.empty());
    EXPECT_TRUE(history.redo_stack.empty());
}

TEST_F(UndoHistory, StepsWithVanishedObjectsAreSkippedUnlessGroupOne) {
    owned_counter a, b, gone;
    frame([&] { a->set(1); });
    frame([&] {
        b->set(1);
        gone->set(1);
    });
    gone.destroy();

    undo();  // the stale step is dropped and a's step undone instead
    EXPECT_EQ(a->value, 0);
    EXPECT_EQ(b->value, 1);
    EXPECT_TRUE(history.undo_stack.empty());
    // Only a's step moved over; the stale one is on neither stack.
    EXPECT_EQ(history.redo_stack.size(), 1u);
    EXPECT_TRUE(beeps.empty());

    owned_counter c;
    frame([&] {
        b->set(2);
        c->set(2);
    });
    frame([&] { c->set(3); });
    c.destroy();
    // Undo drops the step with c alone, then the one with b and c, and ends at an empty stack,
    // hence the one beep.
    undo();  // every step is stale
    EXPECT_TRUE(history.undo_stack.empty());
    EXPECT_EQ(debug_lines(), std::vector<std::string>{empty_stack_line});
    EXPECT_EQ(beeps.size(), 1u);
    EXPECT_EQ(b->value, 2);

    owned_counter d;
    frame(
        [&] {
            b->set(3);
            d->set(3);
        },
        undo_step::apply_to_survivors);
    d.destroy();
    undo();  // group 1 applies to the survivors
    EXPECT_EQ(b->value, 2);
    EXPECT_TRUE(history.undo_stack.empty());
    ASSERT_EQ(history.redo_stack.size(), 1u);
    EXPECT_EQ(history.redo_stack.back().group, undo_step::apply_to_survivors);
}

TEST_F(UndoHistory, ObjectsDestroyedWhilePendingKeepTheStepConsistent) {
    std::vector<std::unique_ptr<owned_counter>> objects;
    for (int i = 0; i < 9; ++i) objects.push_back(std::make_unique<owned_counter>());
    // Sorted by address, the order in which a step holds its objects, so the four destroyed below
    // lie between survivors. std::less orders unrelated pointers reliably, which the plain
    // operator does not promise.
    std::sort(objects.begin(), objects.end(), [](const auto& x, const auto& y) {
        return std::less<const kvn_widget*>{}(x->widget.get(), y->widget.get());
    });
    for (auto& o : objects) (*o)->set(1);
    // Objects inside the pending step vanish; recording the others again
    // must still find them there.
    for (int i : {1, 3, 5, 7}) objects[i]->destroy();
    for (auto& o : objects)
        if (o->widget) (*o)->set(2);
    // Still nine: the vanished entries stay in place and no survivor was entered a second time,
    // which would have undone it twice.
    EXPECT_EQ(history.pending_step.objects.size(), 9u);

    // With the default group the four lost objects would make the step stale, and undo would drop
    // it.
    history.pending_step.group = undo_step::apply_to_survivors;
    history.commit_pending();
    undo();
    for (auto& o : objects) {
        if (o->widget) {
            EXPECT_EQ((*o)->value, 1);  // one state back, not two
        }
    }
    EXPECT_EQ(history.redo_stack.size(), 1u);
}

TEST_F(UndoHistory, NewRecordingEmptiesTheRedoStackExceptInMode2) {
    owned_counter a, b;
    frame([&] { a->set(1); });
    frame([&] { b->set(1); });
    undo();
    undo();
    ASSERT_EQ(history.redo_stack.size(), 2u);

    // An initial state goes into the widget's own history without touching the redo stack or the
    // pending step.
    a->set(5, kvn_undo_mode::initial_state);
    EXPECT_EQ(history.redo_stack.size(), 2u);
    EXPECT_TRUE(history.pending_step.objects.empty());

    a->set(6, kvn_undo_mode::record_even_when_suspended);
    EXPECT_TRUE(history.redo_stack.empty());

    frame([&] { b->set(2); });
    undo();
    ASSERT_EQ(history.redo_stack.size(), 1u);
    frame([&] { b->set(3); });
    EXPECT_TRUE(history.redo_stack.empty());

    // Entering an object that is pending already still empties it.
    b->set(4);
    // An empty step is planted by hand because the earlier set(4) had already emptied the stack.
    history.redo_stack.push_back({});
    b->set(5);
    EXPECT_TRUE(history.redo_stack.empty());
}

TEST_F(UndoHistory, SuspensionStopsOrdinaryRecordingOnly) {
    owned_counter a;
    {
        undo_suspend_scope outer;
        { undo_suspend_scope inner; }
        EXPECT_TRUE(history.is_suspended());  // scopes nest
        a->set(1);
        EXPECT_EQ(a->history(), std::deque<int>{0});
        EXPECT_TRUE(history.pending_step.objects.empty());
        a->set(2, kvn_undo_mode::record_even_when_suspended);
        // State 1 was never stored, so the history goes straight from 0 to 2.
        EXPECT_EQ(a->history(), (std::deque<int>{2, 0}));
        EXPECT_EQ(history.pending_step.objects.size(), 1u);
    }
    EXPECT_FALSE(history.is_suspended());
    EXPECT_EQ(history.suspend_count, 0);

    history.clear_all();  // leaves the pending step
    EXPECT_EQ(history.pending_step.objects.size(), 1u);
}

TEST_F(UndoHistory, FailingApplyLeavesTheSuspensionAndPassesOn) {
    owned_counter a;
    a->set(1);
    a->fail_apply = true;
    // Recording is suspended while a state is applied, and that must end even when the apply
    // throws.
    EXPECT_THROW(a->undo(), std::runtime_error);
    EXPECT_FALSE(history.is_suspended());
}

TEST_F(UndoHistory, StepLimitDropsTheOldestStateOnePerStore) {
    owned_counter a(100);  // default limit 25
    for (int i = 1; i <= 25; ++i) a->set(i);
    // The initial 100 and 25 more make 26 states, one above the limit, so 100 is released and 1
    // becomes the oldest.
    EXPECT_EQ(a->history().size(), 25u);
    EXPECT_EQ(a->history().back(), 1);
    EXPECT_EQ(a->released, std::vector<int>{100});

    set_limit(22);  // a lowered limit shrinks the history one state per store
    a->set(26);
    a->set(27);
    // Each of the two stores adds one state and drops one, so the size stays at 25 although the
    // limit is 22.
    EXPECT_EQ(a->history().size(), 25u);
    EXPECT_EQ(a->released, (std::vector<int>{100, 1, 2}));

    set_limit(-1);  // no limit
    a->set(28);
    EXPECT_EQ(a->history().size(), 26u);
}

TEST_F(UndoHistory, LimitZeroKeepsNoState) {
    set_limit(0);
    owned_counter a(7);
    a->set(8);
    EXPECT_TRUE(a->history().empty());
    // Each state is released as soon as it is stored, the initial one included.
    EXPECT_EQ(a->released, (std::vector<int>{7, 8}));
    a->undo();
    a->redo();
    EXPECT_EQ(a->value, 8);
    // Only redo logs a line; undo without an older state stays silent.
    EXPECT_EQ(debug_lines(), std::vector<std::string>{redo_beyond_line});
}

TEST_F(UndoHistory, ObjectHistoryStepsAndRecordingDropsNewerStates) {
    owned_counter a;
    for (int v : {1, 2, 3}) a->set(v);
    a->redo();  // at the newest state
    EXPECT_EQ(debug_lines(), std::vector<std::string>{redo_beyond_line});
    EXPECT_EQ(a->value, 3);

    a->undo();
    a->undo();
    EXPECT_EQ(a->value, 1);
    // In {3, 2, 1, 0} the value 1 has index 2.
    EXPECT_EQ(a->position(), 2);
    // Recording from position 2 first drops the two newer states, 3 and 2, then puts 9 in front of
    // {1, 0}.
    a->set(9);
    EXPECT_EQ(a->released, (std::vector<int>{3, 2}));  // newest first
    EXPECT_EQ(a->history(), (std::deque<int>{9, 1, 0}));
    EXPECT_EQ(a->position(), 0);

    a->undo();
    a->undo();
    a->undo();  // no older state: nothing
    EXPECT_EQ(a->value, 0);
    EXPECT_EQ(a->position(), 2);
}

TEST_F(UndoHistory, RefusedOrImpossibleUndoStillMovesTheStep) {
    owned_counter a, b;
    frame([&] {
        a->set(1);
        b->set(1);
    });
    a->allow_undo = false;
    // a refuses and keeps its value, b goes back, and the step moves to the redo stack all the
    // same.
    undo();
    EXPECT_EQ(a->value, 1);
    EXPECT_EQ(b->value, 0);
    EXPECT_EQ(history.redo_stack.size(), 1u);

    owned_counter fresh;  // no older state
    // Enters the object in the pending step without storing a state, so its history holds just the
    // initial one.
    history.add_action(kvn_wptr<kvn_widget>(fresh.widget.get()));
    history.commit_pending();
    undo();
    EXPECT_EQ(fresh->value, 0);
    EXPECT_TRUE(history.undo_stack.empty());
    ASSERT_EQ(history.redo_stack.size(), 1u);
    // The step from the first half held two objects; a single one shows that the new action
    // emptied the redo stack before its own step arrived.
    EXPECT_EQ(history.redo_stack.back().objects.size(), 1u);
}

TEST_F(UndoHistory, PushNeedsAStrongOwnerAndAWidget) {
    counter_widget unowned;
    try {
        // The push fails before it stores anything, so both the object's history and the pending
        // step stay empty.
        unowned.set(1);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "No strong pointer yet");
    }
    EXPECT_TRUE(unowned.history().empty());
    EXPECT_TRUE(history.pending_step.objects.empty());

    plain_undoable record;
    // For an object that is no widget the push does nothing and does not throw, even in the mode
    // that ignores suspension.
    record.push_undo_state(kvn_undo_mode::record_even_when_suspended);
    EXPECT_EQ(record.states(), 0u);
    EXPECT_TRUE(history.pending_step.objects.empty());
}

// Starting the toolkit replaces the log target, so this one runs without
// the fixture's log recorder.
TEST(UndoCommands, MainWindowUndoAndRedo) {
    ASSERT_TRUE(kvn_test::require_gui()) << "needs a display (run under xvfb-run)";
    kvn_test::temp_home home;
    beep_recorder beeper;
    kvn_undo_history history(beeper);
    const kvn_scoped_install<kvn_undo_history> installed(history);
    {
        // The inner block destroys the widget while the history is still installed.
        owned_counter a;
        {
            undo_group_scope frame(undo_step::needs_every_object);
            a->set(1);
        }
        history.undo_last();
        EXPECT_EQ(a->value, 0);
        history.redo_last();
        EXPECT_EQ(a->value, 1);
        // The redo stack is empty by now, so this call beeps; the two before it found a step and
        // did not.
        history.redo_last();
        EXPECT_EQ(beeper.beeps.size(), 1u);
    }
}

}  // namespace
