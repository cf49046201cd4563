/*
 * Forwards the enter and leave calls of the object pick to the owner group as grab_mouse and
 * release_mouse, if there is an owner.
 */
#include "keystone/3d/kvn_3D_selectable_group_member.h"

#include "keystone/3d/kvn_3D_selectable_group.h"

kvn_3D_selectable_group_member::kvn_3D_selectable_group_member(kvn_3D_selectable_group* owner) : owner_group(owner) {}

void kvn_3D_selectable_group_member::on_pick_enter() {
    if (owner_group != nullptr) owner_group->grab_mouse();
}

void kvn_3D_selectable_group_member::on_pick_leave() {
    if (owner_group != nullptr) owner_group->release_mouse();
}
