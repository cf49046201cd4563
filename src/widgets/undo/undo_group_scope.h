// undo_group_scope: what is recorded while the scope lives becomes one step
// of the undo history, apart from what was recorded before, and carries the
// scope's group (undo_step.h). Every drawn frame runs inside one with group
// undo_step::needs_every_object.
// It works on the application context's undo history of its construction.
// GUI thread only.
#pragma once
#include <cstdint>

#include "widgets/kvn_app_context.h"
#include "widgets/undo/kvn_undo_history.h"

class undo_group_scope {
public:
    // Commits what is pending, with the group of the scope that ended last.
    explicit undo_group_scope(int group) : history_(kvn_app_context::current().undo_history()), group_(group) {
        history_.commit_pending();
    }
    ~undo_group_scope() {
        history_.pending_step.group = group_;
        history_.commit_pending();
    }
    undo_group_scope(const undo_group_scope&) = delete;
    undo_group_scope& operator=(const undo_group_scope&) = delete;

private:
    kvn_undo_history& history_;
    std::int32_t group_;
};
