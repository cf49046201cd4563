// kvn_undo_history: which undoable objects changed together.
//
// Whenever an object records a new state (kvn_undoable<T>::store_state) it
// is entered into the pending step. The pending step becomes one step of the
// undo stack when it is committed, at the boundaries of an undo_group_scope
// (at the latest at the end of every drawn frame). Undo takes the top step
// and tells every object in it to go one state back in its own history;
// redo does the reverse.
//
// The program's history is the one in the application context
// (kvn_app_context.h).
//
// Threads: GUI thread only; no lock.
#pragma once
#include <cstdint>
#include <deque>

#include "foundation/refs/kvn_wptr.h"
#include "foundation/report/kvn_toolkit_beeper.h"
#include "widgets/kvn_widget.h"
#include "widgets/undo/undo_step.h"

// Top of a stack is its back.
using undo_step_stack = std::deque<undo_step>;

class kvn_undo_history {
public:
    // An empty stack beeps with the toolkit's bell.
    kvn_undo_history();
    // An empty stack beeps with beeper, which outlives the history.
    explicit kvn_undo_history(kvn_beeper& beeper);
    kvn_undo_history(const kvn_undo_history&) = delete;
    kvn_undo_history& operator=(const kvn_undo_history&) = delete;

    // What undo and redo beep with when their stack is empty.
    kvn_beeper& beeper() const { return *beeper_; }

    // The main window's Undo and Redo, under a busy cursor.
    void undo_last();
    void redo_last();

    // Empties both stacks; the pending step stays.
    void clear_all();

    // Enters the object into the pending step (once) and empties the redo
    // stack.
    void add_action(kvn_wptr<kvn_widget> object);

    // Turns a non-empty pending step into the top step of the undo stack.
    void commit_pending();

    // true enters a suspension, false leaves one; they nest.
    void suspend(bool enter);
    bool is_suspended() const { return suspend_count > 0; }

    // What was recorded since the last commit. Its group is changed only at
    // the end of an undo_group_scope and keeps its value across commits.
    undo_step pending_step;
    undo_step_stack undo_stack;
    undo_step_stack redo_stack;
    // Recording is suspended while this is above 0.
    std::int32_t suspend_count = 0;

private:
    kvn_toolkit_beeper bell_;
    kvn_beeper* beeper_;
};

// True when every object of the step still exists.
bool undo_step_all_alive(const undo_step& step);

// Moves the top usable step of source to target and calls operation on each
// of its objects that still exists. Steps whose objects have vanished are
// dropped on the way (unless their group is undo_step::apply_to_survivors).
// An empty source logs the debug line "undo warning: stack empty" and beeps
// with beeper.
using undo_operation = void (kvn_widget::*)();
void undo_redo_group(undo_step_stack& source, undo_step_stack& target, undo_operation operation, kvn_beeper& beeper);

// The most states one object keeps: /performance/ undo_steps of the
// context's settings store (undoable widgets are made from a file). A negative
// value means no limit.
int undo_state_limit();
