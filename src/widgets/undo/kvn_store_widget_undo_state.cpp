/*
 * Passes the mode on to the object's own push_undo_state.
 */
#include "widgets/undo/kvn_store_widget_undo_state.h"

void store_widget_undo_state(kvn_undoable<std::shared_ptr<void>>& object, kvn_undo_mode mode) {
    object.push_undo_state(mode);
}
