/*
 * Keeps every living group in one process-wide set and maps mouse grabbing onto the exclusive
 * event receiver. Constructor and destructor maintain the set, which release_all walks.
 */
#include "keystone/3d/kvn_3D_selectable_group.h"

namespace {

std::set<kvn_3D_selectable_group*>& live_selectable_groups() {
    static std::set<kvn_3D_selectable_group*> groups;
    return groups;
}

}  // namespace

kvn_3D_selectable_group::kvn_3D_selectable_group() { live_selectable_groups().insert(this); }

kvn_3D_selectable_group::~kvn_3D_selectable_group() {
    live_selectable_groups().erase(this);
    release();
}

void kvn_3D_selectable_group::grab_mouse() { grab(); }

void kvn_3D_selectable_group::release_mouse() { release(); }

t_eventreceiver_event_result kvn_3D_selectable_group::handle_event(wxMouseEvent /*event*/) {
    return t_eventreceiver_event_result::event_not_consumed;
}

void kvn_3D_selectable_group::release_all() {
    // A copy: a group's release_mouse may end groups.
    const std::set<kvn_3D_selectable_group*> groups = live_selectable_groups();
    for (kvn_3D_selectable_group* group : groups) {
        // An earlier release may have destroyed this group, leaving a dangling pointer in the
        // copy; only the address is compared before it is used.
        if (live_selectable_groups().count(group) != 0) group->release_mouse();
    }
}

// This is the live set itself, so creating or destroying a group while iterating over it changes
// it.
const std::set<kvn_3D_selectable_group*>& kvn_3D_selectable_group::all_groups() { return live_selectable_groups(); }
