// Records an undoable object's current state in its own history when the
// object is a widget (found by run-time cast); anything else records
// nothing. The mode says whether it records while recording is suspended
// and whether the object enters the pending global undo step
// (kvn_undo_mode.h). Throws std::runtime_error "No strong pointer yet" when
// the widget has no strong owner.
//
// GUI thread only.
#pragma once
#include <memory>

#include "widgets/undo/kvn_undo_mode.h"
#include "widgets/undo/kvn_undoable.h"

void store_widget_undo_state(kvn_undoable<std::shared_ptr<void>>& object, kvn_undo_mode mode);
