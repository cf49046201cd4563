/*
 * Routes canvas events between the UV handle, its owner and the keystone editor. Hovering makes
 * both receiver bases of this object exclusive, after which their handle_event overloads pass
 * everything on through the owner and report it consumed.
 */
#include "keystone/elements/kvn_uvpivot.h"

#include <string>

#include "imgui/backend/kvn_imgui_core.h"
#include "keystone/elements/kvn_keystone2pivot_owner.h"
#include "widgets/events/kvn_exclusive_focus.h"
#include "widgets/events/kvn_modifier_keys.h"
#include "widgets/events/kvn_mouse_dispatch.h"

kvn_uvpivot::~kvn_uvpivot() = default;

void kvn_uvpivot::handle_mouseevent(const t_widget_mouse_event& event) {
    kvn_mutual_exclusive_eventreceiver<wxMouseEvent>& mouse = *this;
    kvn_mutual_exclusive_eventreceiver<kvn_wxkeyevent>& keys = *this;
    if (event.kind == kvn_mouse_kind::hover || event.kind == kvn_mouse_kind::leave) {
        set_exclusive_focus(mouse, keys, event.kind == kvn_mouse_kind::hover);
        return;
    }
    // Only requests the popup, under the owner's widget id; the owner draws it later from draw().
    if (event.kind == kvn_mouse_kind::right_release && owner) {
        imgui_request_popup(std::to_string(owner->get_owner_widget_id()));
    }
    kvn_pivot::handle_mouseevent(event);
}

void kvn_uvpivot::draw() {
    draw_frame();
    if (owner) owner->draw_context_popups();
}

bool kvn_uvpivot::hit_test(int x, int y) const {
    if (kvn_is_alt_down() || !owner) return false;
    // Only coordinates arrive here, so the kind comes from the running dispatch and -1 fills the
    // last field.
    return owner->accepts_mouse_event(t_widget_mouse_event{x, y, dispatched_mouse_kind(), -1});
}

t_eventreceiver_event_result kvn_uvpivot::handle_event(wxMouseEvent event) {
    if (owner) owner->forward_mouse_to_editor(event);
    return t_eventreceiver_event_result::event_consumed;
}

t_eventreceiver_event_result kvn_uvpivot::handle_event(kvn_wxkeyevent event) {
    if (owner) owner->forward_key_to_editor(event);
    return t_eventreceiver_event_result::event_consumed;
}
