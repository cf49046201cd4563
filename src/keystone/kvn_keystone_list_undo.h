// kvn_keystone_list_undo: the keystone editor's element list and the
// history of it: which elements exist and in which drawing order. The
// editor derives from it and overrides kvn_widget::undo and redo with this
// history's.
//
// A state is a copy of the list of weak references; it holds no element
// alive (the element registry does, until the editor goes), so a restored
// reference finds the same element with its pivots and settings. Restoring
// touches nothing but the list: the elements go back through their own
// histories in the same global undo step.
//
// The history follows kvn_undoable: at most /performance/ undo_steps states
// (read at every recording), newest first, states newer than the shown one
// discarded at the next recording, redo at the newest state a debug line.
//
// GUI thread only.
#pragma once
#include <cstdint>

#include "foundation/system/foreach_vector.h"
#include "widgets/kvn_undoable.h"
#include "widgets/kvn_wptr.h"

class kvn_keystone2element;

using kvn_keystone_element_list = foreach_vector<kvn_wptr<kvn_keystone2element>>;

class kvn_keystone_list_undo : public kvn_undoable<kvn_keystone_element_list> {
public:
    // A copy of the element list.
    kvn_keystone_element_list get_undo_state() override;
    // The cursor goes to the first entry and the list takes the state's
    // references.
    void set_undo_state(kvn_keystone_element_list state) override;
    // Drops the state's references.
    void release_undo_state(kvn_keystone_element_list state) override;

    std::int32_t undo_state_count() const { return static_cast<std::int32_t>(undo_history.size()); }
    // 0 = the newest state is shown.
    std::int32_t undo_state_position() const { return undo_position; }

    // The editor's element list, in drawing order.
    kvn_keystone_element_list elements;
};

// Takes every reference to element out of list, keeping the order of the
// rest.
void remove_element_refs(kvn_keystone_element_list& list, const kvn_keystone2element* element);
// Takes every element whose edit mode is not 1 ("Element Mode") out of
// list, keeping the order of the rest. An empty reference throws
// std::runtime_error "Null pointer".
void keep_elements_in_edit_mode_1(kvn_keystone_element_list& list);
