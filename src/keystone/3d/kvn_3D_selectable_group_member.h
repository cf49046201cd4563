// kvn_3D_selectable_group_member: a selectable part of a group. The cursor
// coming onto it in the object pick makes its group grab the mouse, moving
// off it releases the mouse again. The owner may be null (then nothing is
// forwarded).
#pragma once
#include "keystone/3d/kvn_3D_selectable_object.h"

class kvn_3D_selectable_group;

class kvn_3D_selectable_group_member : public virtual kvn_3D_selectable_object {
public:
    explicit kvn_3D_selectable_group_member(kvn_3D_selectable_group* owner);

    void on_pick_enter() override;
    void on_pick_leave() override;

    kvn_3D_selectable_group* get_owner_group() const { return owner_group; }

protected:
    kvn_3D_selectable_group* owner_group = nullptr;  // not owning
};
