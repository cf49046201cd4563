// undo_suspend_scope: undo recording is suspended while the scope lives
// (nests with kvn_undo_history::suspend), in the application context's undo
// history of its construction. GUI thread only.
#pragma once
#include "widgets/kvn_app_context.h"
#include "widgets/undo/kvn_undo_history.h"

class undo_suspend_scope {
public:
    undo_suspend_scope() : history_(kvn_app_context::current().undo_history()) { history_.suspend(true); }
    ~undo_suspend_scope() { history_.suspend(false); }
    undo_suspend_scope(const undo_suspend_scope&) = delete;
    undo_suspend_scope& operator=(const undo_suspend_scope&) = delete;

private:
    kvn_undo_history& history_;
};
