/*
 * Decides what a typed character does in the keystone editor: discard a polygon, step the
 * selection, nudge the selected pivots or nothing. The tests in handle_key_event() run in a fixed
 * order and the first match wins. The class keeps no state of its own between keys; the selection
 * is shared state of the pivot classes, reached through their static functions.
 */
#include "keystone/editor/kvn_keystone2_keys.h"

#include <vector>

#include <wx/defs.h>

#include "clips/kvn_render_size_source.h"
#include "keystone/elements/kvn_keystone2element.h"
#include "keystone/elements/kvn_keystone2pivot.h"
#include "keystone/elements/kvn_keystone2pivot_uv.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/pivots/kvn_pivot.h"
#include "widgets/pivots/kvn_selectablepivot.h"

namespace {

bool keystone_input_is_arrow(int key) {
    return key == WXK_LEFT || key == WXK_UP || key == WXK_RIGHT || key == WXK_DOWN;
}

bool keystone_input_drag_in_progress(const kvn_widgetregistry* registry) {
    return registry && registry->get_active_widget();
}

// The element of the last live entry of a selection of grid pivots.
kvn_keystone2element* keystone_input_owner_of_last(const std::vector<kvn_wptr<kvn_keystone2pivot>>& selected) {
    // Searched from the back, skipping entries whose pivot is gone: for A, B and a dead entry, B
    // decides. If B's owner is no kvn_keystone2element the result is null, and A is not tried.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        if (const kvn_keystone2pivot* pivot = it->target())
            return dynamic_cast<kvn_keystone2element*>(pivot->get_owner());
    }
    return nullptr;
}

kvn_keystone2element* keystone_input_owner_of_last(const std::vector<kvn_wptr<kvn_keystone2pivot_uv>>& selected) {
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        const kvn_keystone2pivot_uv* handle = it->target();
        if (!handle) continue;
        // A UV handle has its element through its parent grid pivot; a handle whose parent is gone
        // is skipped like a dead one.
        if (const kvn_keystone2pivot* pivot = handle->parent.target())
            return dynamic_cast<kvn_keystone2element*>(pivot->get_owner());
    }
    return nullptr;
}

}  // namespace

t_eventreceiver_event_result kvn_keystone2_keys::handle_key_event(const kvn_wxkeyevent& event) const {
    if (event.key_kind != kvn_wxkeyevent::character) return t_eventreceiver_event_result::event_not_consumed;
    const int key = event.GetKeyCode();
    // Tested before Control, so Control with Escape also discards the polygon. With the section
    // closed, Escape falls through to the nudge with a step of zero.
    if (key == WXK_ESCAPE && asks(editor_.bitmap_section_open)) {
        if (editor_.clear_bitmask_polygon) editor_.clear_bitmask_polygon();
        return t_eventreceiver_event_result::event_consumed;
    }
    // Tested before the drag, so Control with an arrow steps the selection even while a widget is
    // being dragged.
    if (event.ControlDown()) {
        if (!keystone_input_is_arrow(key)) return t_eventreceiver_event_result::event_not_consumed;
        step_pivot_selection(key);
        return t_eventreceiver_event_result::event_consumed;
    }
    if (keystone_input_drag_in_progress(editor_.widgets)) return t_eventreceiver_event_result::event_consumed;
    nudge_selected_pivots(key, event.ShiftDown());
    return t_eventreceiver_event_result::event_consumed;
}

void kvn_keystone2_keys::step_pivot_selection(int key) const {
    if (asks(editor_.mapping_view_hovered)) {
        if (kvn_keystone2element* element =
                keystone_input_owner_of_last(kvn_selectablepivot<kvn_keystone2pivot>::get_all_selected()))
            element->move_pivot_selection(key, false);
    }
    // Not an else: when both views report the pointer, both selections step.
    if (asks(editor_.uv_view_hovered)) {
        if (kvn_keystone2element* element =
                keystone_input_owner_of_last(kvn_selectablepivot<kvn_keystone2pivot_uv>::get_all_selected()))
            element->move_pivot_selection(key, true);
    }
}

void kvn_keystone2_keys::nudge_selected_pivots(int key, bool shift) const {
    const std::pair<int, int> size =
        editor_.render_size ? editor_.render_size->render_size() : std::pair<int, int>{0, 0};
    const double pixels = shift ? nudge_pixels_shift : nudge_pixels;
    // One output pixel in normalised units; without a render size no step
    // (it would divide by zero and put every pivot at infinity).
    const double step_x = size.first > 0 ? pixels / size.first : 0.0;
    const double step_y = size.second > 0 ? pixels / size.second : 0.0;
    double dx = 0.0;
    double dy = 0.0;
    switch (key) {
        case WXK_LEFT: dx = -step_x; break;
        case WXK_RIGHT: dx = step_x; break;
        case WXK_UP: dy = step_y; break;
        case WXK_DOWN: dy = -step_y; break;
        default: break;
    }
    // Must come before the move, or the recorded undo state would already hold the new positions.
    kvn_pivot::remember_selection_positions();
    kvn_pivot::move_selection(dx, dy, true);
}
