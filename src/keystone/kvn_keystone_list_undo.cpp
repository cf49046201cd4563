/*
 * Copies the element list out and in as undo states, and filters such lists in place.
 */
#include "keystone/kvn_keystone_list_undo.h"

#include <algorithm>

#include "keystone/kvn_keystone2element.h"

kvn_keystone_element_list kvn_keystone_list_undo::get_undo_state() { return elements; }

void kvn_keystone_list_undo::set_undo_state(kvn_keystone_element_list state) {
    elements.reset_cursor();
    elements = state;
    state.clear();
}

void kvn_keystone_list_undo::release_undo_state(kvn_keystone_element_list state) { state.clear(); }

void remove_element_refs(kvn_keystone_element_list& list, const kvn_keystone2element* element) {
    // Compares target addresses, not names or settings, so a null element takes out the entries
    // whose target is null.
    std::erase_if(list, [element](const kvn_wptr<kvn_keystone2element>& entry) { return entry.target() == element; });
}

void keep_elements_in_edit_mode_1(kvn_keystone_element_list& list) {
    std::erase_if(list, [](const kvn_wptr<kvn_keystone2element>& entry) { return entry->get_edit_mode() != 1; });
}
