#include "keystone/kvn_keystone2.h"

#include <set>

#include "keystone/elements/kvn_bitmask.h"

kvn_keystone_element_list kvn_keystone2::get_undo_state() { return elements(); }

void kvn_keystone2::set_undo_state(kvn_keystone_element_list state) {
    element_list = std::move(state);
    element_list.cursor = 0;
}

void kvn_keystone2::push_undo_state(std::int32_t force) {
    store_state(kvn_wptr<kvn_widget>(this), static_cast<kvn_undo_mode>(force));
}

void kvn_keystone2::show_load_finished() {
    keep_only_shown_state();
    // Undo comes back to the list as it is now, whatever was recorded last.
    if (!undo_history.empty()) undo_history.front() = element_list;
    bitmask_->keep_only_shown_state();
    // A load may run while an output window's GL context is current; the
    // elements' vertex arrays belong to the main one, current in update.
    unlisted_elements_release_pending = true;
}

void kvn_keystone2::release_unlisted_elements() {
    unlisted_elements_release_pending = false;
    // The mask's own element is in no list.
    std::set<const kvn_keystone2element*> kept{bitmask_->element().target()};
    for (const kvn_wptr<kvn_keystone2element>& entry : element_list)
        if (entry) kept.insert(entry.target());
    registry.release_all_but(kept, pivots_);
}
