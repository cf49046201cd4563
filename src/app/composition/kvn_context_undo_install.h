// kvn_context_undo_install: fills the application context's undo history
// slot with a history for its own lifetime and puts back what the slot held
// before when it goes. The composition holds one right after its undo
// history, so the slot is filled before any of its other members is made
// (widgets made from a file record their changes through it) and emptied
// only after the last of them is gone.
//
// GUI thread only.
#pragma once

class kvn_undo_history;

class kvn_context_undo_install {
public:
    // The history outlives this object.
    explicit kvn_context_undo_install(kvn_undo_history& history);
    ~kvn_context_undo_install();
    kvn_context_undo_install(const kvn_context_undo_install&) = delete;
    kvn_context_undo_install& operator=(const kvn_context_undo_install&) = delete;

private:
    kvn_undo_history* replaced_;
};
