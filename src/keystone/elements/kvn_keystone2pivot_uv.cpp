/*
 * Selects the UV handle on a press or release, leaves dragging to kvn_pivot and turns each move
 * into a dirty mark on the owner element's mesh.
 */
#include "keystone/elements/kvn_keystone2pivot_uv.h"

#include "keystone/elements/kvn_keystone2pivot.h"
#include "keystone/elements/kvn_keystone2pivot_owner.h"
#include "widgets/events/kvn_mouse_dispatch.h"

kvn_keystone2pivot_uv::~kvn_keystone2pivot_uv() { parent = kvn_wptr<kvn_keystone2pivot>(); }

void kvn_keystone2pivot_uv::handle_mouseevent(const t_widget_mouse_event& event) {
    if (event.kind == kvn_mouse_kind::press || event.kind == kvn_mouse_kind::release) {
        // Comes before the base handling, so kvn_pivot works on a handle already selected.
        kvn_selectablepivot<kvn_keystone2pivot_uv>::set_selected(this, true);
    }
    kvn_pivot::handle_mouseevent(event);
}

void kvn_keystone2pivot_uv::draw() { draw_frame(); }

void kvn_keystone2pivot_uv::notify_moving() { parent.get()->get_owner()->mark_mesh_dirty(); }
