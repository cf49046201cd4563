// undo_suspend_scope: undo recording is suspended while the scope lives
// (nests with undo_suspend). GUI thread only.
#pragma once
#include "widgets/kvn_undo_history.h"

class undo_suspend_scope {
public:
    undo_suspend_scope() { undo_suspend(true); }
    ~undo_suspend_scope() { undo_suspend(false); }
    undo_suspend_scope(const undo_suspend_scope&) = delete;
    undo_suspend_scope& operator=(const undo_suspend_scope&) = delete;
};
