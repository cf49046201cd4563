// How kvn_undoable::store_state records an object's state: whether it
// records while undo recording is suspended, and whether the object is
// entered into the pending step of the global undo history.
#pragma once

enum class kvn_undo_mode : int {
    // Not while suspended; entered into the pending step.
    record = 0,
    // Also while suspended; entered into the pending step.
    record_even_when_suspended = 1,
    // Also while suspended; not entered: the initial state a constructor
    // records.
    initial_state = 2,
};
