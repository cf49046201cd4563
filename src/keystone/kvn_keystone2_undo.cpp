/*
 * Hands out the element list as undo state and puts one back with its cursor at 0.
 */
#include "keystone/kvn_keystone2.h"

kvn_keystone_element_list kvn_keystone2::get_undo_state() { return elements(); }

void kvn_keystone2::set_undo_state(kvn_keystone_element_list state) {
    element_list = std::move(state);
    element_list.cursor = 0;
}

void kvn_keystone2::push_undo_state(std::int32_t force) {
    store_state(kvn_wptr<kvn_widget>(this), static_cast<kvn_undo_mode>(force));
}
