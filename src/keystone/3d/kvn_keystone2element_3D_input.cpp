// The 3D element in the keystone editor: its mouse events, the exclusive
// mouse and key input it holds while the pointer is over it (view
// navigation, the calibration keys), vertex placing and facet assignment.
#include <wx/event.h>

#include <cmath>
#include <cstdint>
#include <map>

#include "foundation/desktop/kvn_toolkit_dialogs.h"
#include "foundation/gl/kvn_gl_mouse.h"
#include "imgui/backend/kvn_imgui_core.h"
#include "keystone/3d/kvn_3D_picking.h"
#include "keystone/3d/kvn_keystone2element_3D.h"
#include "keystone/3d/kvn_widget3D_camera.h"
#include "keystone/models/kvn_filebased_3D_object_with_handle.h"
#include "widgets/events/kvn_exclusive_focus.h"
#include "widgets/events/kvn_mouse_dispatch.h"
#include "widgets/undo/kvn_store_widget_undo_state.h"

namespace {

// A selected vertex this close to the pointer (fractions of the element) is
// picked up by a click instead of toggling the vertex under the cursor.
constexpr float element3d_marker_reach = 0.05f;

using element3d_selection = std::map<std::int32_t, t_selected_vertex>;

// The vertex Tab (downwards) or Shift+Tab (upwards) makes current, wrapping
// round; the highest when current is not selected.
std::int32_t element3d_next_vertex(const element3d_selection& selected, std::int32_t current, bool upwards) {
    // With 2, 5 and 9 selected and 5 current, Tab gives 2 and Shift+Tab gives 9; from 2, Tab wraps
    // to 9. The map must not be empty, because the wraps read its first or last entry; on_key()
    // checks this before it calls.
    const auto found = selected.find(current);
    if (found == selected.end()) return selected.rbegin()->first;
    if (upwards) {
        const auto next = std::next(found);
        return next == selected.end() ? selected.begin()->first : next->first;
    }
    return found == selected.begin() ? selected.rbegin()->first : std::prev(found)->first;
}

}  // namespace

// Hovering only leaves a request in render_flags. before_draw_and_render() renders the pick later,
// and a release or drag then works with the result of that earlier render, not with the
// coordinates of its own event.
void kvn_keystone2element_3D::handle_mouseevent(const t_widget_mouse_event& event) {
    switch (event.kind) {
        case kvn_mouse_kind::press: kvn_pivot::set_selected(this, true); break;
        case kvn_mouse_kind::double_click:
            cycle_edit_mode();
            kvn_pivot::set_selected(this, true);
            break;
        case kvn_mouse_kind::release:
            if (interaction_mode == mode_calibrate) place_vertex();
            assign_picked_facet();
            // Recorded after the vertex and the facet have changed, so the stored state holds the
            // result of this click.
            store_widget_undo_state(*this, kvn_undo_mode::record);
            break;
        case kvn_mouse_kind::command: store_widget_undo_state(*this, kvn_undo_mode::record); break;
        case kvn_mouse_kind::leave: release_input(); break;
        case kvn_mouse_kind::right_release:
            // Over a picked object a right click does nothing here. Elsewhere in the calibrate
            // view it first lets go of the current vertex, and a second right click opens the
            // popup.
            if (is_object_picked()) break;
            if (interaction_mode == mode_calibrate && current_vertex != no_vertex) {
                clear_current_vertex();
            } else {
                open_popup();
            }
            break;
        case kvn_mouse_kind::hover: request_pick(event.x, event.y); break;
        case kvn_mouse_kind::drag: assign_picked_facet(); break;
        default: break;
    }
    // In "2D Warp" the element moves and scales as any element does.
    if (interaction_mode == mode_2d_warp && get_construction_mode() == kvn_keystone_edit_mode::element)
        kvn_pivot::handle_mouseevent(event);
}

// In the scene views every point counts as a hit, so the view can be dragged from anywhere; in the
// 2D warp the shape of the base element decides.
bool kvn_keystone2element_3D::hit_test(int x, int y) const {
    if (interaction_mode == mode_2d_warp) return kvn_keystone2element::hit_test(x, y);
    return true;
}

// The name must be the one draw_popup() passes to BeginPopup(), or the popup never shows.
void kvn_keystone2element_3D::open_popup() { imgui_request_popup(get_display_name().utf8_string()); }

void kvn_keystone2element_3D::clear_current_vertex() {
    current_vertex = no_vertex;
    get_model().set_highlighted_vertex(no_vertex);
    render_flags |= render_preview;
}

void kvn_keystone2element_3D::place_vertex() {
    if (interaction_mode != mode_calibrate) return;
    // The order of the cases matters: a marker within reach wins even while another vertex is
    // current, so a click there picks that marker up instead of placing the current vertex on top
    // of it.
    if (pending_vertex != no_vertex) {
        select_vertex(pending_vertex);
        pending_vertex = no_vertex;
    } else if (current_vertex == no_vertex) {
        const int under_cursor = picked_vertex();
        bool selected_after = false;
        get_model().toggle_picked_vertex(nullptr, &selected_after);
        // Only a vertex the toggle has just selected becomes current, ready for the next click to
        // place it. Deselecting one leaves none current.
        if (selected_after && under_cursor >= 0) current_vertex = under_cursor;
    } else {
        // The position goes into the model first, because calibrate_projector() reads the vertices
        // back from there.
        get_model().position_vertex(current_vertex, pointer_position.first, pointer_position.second);
        calibrate_projector(true);
        current_vertex = no_vertex;
        get_model().set_highlighted_vertex(no_vertex);
    }
    render_flags |= render_preview;
}

// A vertex that is no longer selected clears the current one, so current_vertex never names a
// vertex without a stored position here.
void kvn_keystone2element_3D::select_vertex(std::int32_t vertex) {
    const element3d_selection selected = get_model().get_selected_vertices(true);
    const auto found = selected.find(vertex);
    if (found == selected.end()) {
        current_vertex = no_vertex;
        get_model().set_highlighted_vertex(no_vertex);
    } else {
        current_vertex = vertex;
        // The pointer position jumps to the stored place, so the arrow keys move the vertex from
        // where it is and not from where the mouse was last.
        pointer_position = {found->second.p2D_x, found->second.p2D_y};
        get_model().set_highlighted_vertex(vertex);
    }
    render_flags |= render_preview;
}

void kvn_keystone2element_3D::request_pick(int x, int y) {
    if (!is_anything_picked()) grab_input(true);
    switch (interaction_mode) {
        case mode_calibrate: {
            render_flags |= render_vertex_pick;
            const kvn_rect& screen = get_screen_rect();
            if (screen.width() != 0.0f && screen.height() != 0.0f) {
                // Turns the mouse position into fractions of the element: with x1 at 100 and a
                // width of 400, x = 300 gives 0.5. With an empty rectangle the last position
                // stays, which avoids a division by zero.
                pointer_position = {(static_cast<float>(x) - screen.x1) / screen.width(),
                                    (static_cast<float>(y) - screen.y1) / screen.height()};
            }
            pending_vertex = no_vertex;
            for (const auto& [vertex, entry] : get_model().get_selected_vertices(true)) {
                const float dx = entry.p2D_x - pointer_position.first;
                const float dy = entry.p2D_y - pointer_position.second;
                // Offsets of 0.03 and 0.03 give about 0.042 and are in reach. The distance is in
                // fractions, so on an element of 800 by 400 the reach is 40 across but 20 upwards.
                // When several markers are in reach, the last one visited wins.
                if (std::sqrt(dx * dx + dy * dy) < element3d_marker_reach) pending_vertex = vertex;
            }
            break;
        }
        case mode_setup: render_flags |= render_object_pick; break;
        case mode_facets: render_flags |= render_facet_pick; break;
        default: break;
    }
}

// The view-reset action of the keyboard has no process-wide slot in this
// program: the element's "Reset View" button and its own keys serve it.
void kvn_keystone2element_3D::grab_input(bool take) {
    // The element is an event receiver twice over, once for the mouse and once for keys. The
    // references pick the two bases apart, and both inputs are taken or given up together.
    kvn_mutual_exclusive_eventreceiver<wxMouseEvent>& mouse = *this;
    kvn_mutual_exclusive_eventreceiver<kvn_wxkeyevent>& keys = *this;
    set_exclusive_focus(mouse, keys, take);
}

void kvn_keystone2element_3D::release_input() { grab_input(false); }

void kvn_keystone2element_3D::assign_picked_facet() {
    if (interaction_mode != mode_facets || !is_facet_picked()) return;
    const int facet = picked_facet();
    // Taking the facet out of all slots first keeps it in one slot at most: painting facet 12 with
    // slot 2 removes it from slot 0.
    for (auto& [slot, facets] : facet_assignments) facets.erase(facet);
    facet_assignments[current_slot].insert(facet);
    // Drags do not pass through request_pick(), so the next pick is asked for here. The same flag
    // makes the next frame redraw the preview, which uploads the changed assignments.
    render_flags |= render_facet_pick;
}

void kvn_keystone2element_3D::reset_2d_warp() {
    rebuild_pivot_grid(true);
    mark_mesh_dirty();
    move_to_d(element_centre);
}

// Unlike a placing click this keeps the vertex current, so repeated arrow keys can go on moving
// it; without a current vertex it does nothing.
void kvn_keystone2element_3D::commit_pointer_position() {
    if (current_vertex == no_vertex) return;
    get_model().position_vertex(current_vertex, pointer_position.first, pointer_position.second);
    calibrate_projector(true);
}

void kvn_keystone2element_3D::calibrate_projector(bool automatic) {
    const kvn_widget3D_camera::t_output_rect output{render_viewport[0], render_viewport[1], render_viewport[2],
                                                    render_viewport[3]};
    const element3d_selection scene = get_model().get_selected_vertices(false);
    // Dialogs set on the element take precedence; otherwise toolkit dialogs are made that live for
    // this one call.
    if (kvn_modal_dialogs* shown = get_dialogs()) {
        get_projector().calibrate_2D3D_openCV(scene, output, automatic, *shown, editor_link().config());
    } else {
        kvn_toolkit_dialogs toolkit;
        get_projector().calibrate_2D3D_openCV(scene, output, automatic, toolkit, editor_link().config());
    }
}

// The event counts as consumed even when on_mouse() ignores it, so nothing is passed on while the
// element holds the exclusive input.
t_eventreceiver_event_result kvn_keystone2element_3D::handle_event(wxMouseEvent event) {
    on_mouse(event);
    return t_eventreceiver_event_result::event_consumed;
}

t_eventreceiver_event_result kvn_keystone2element_3D::handle_event(kvn_wxkeyevent event) {
    on_key(event);
    return t_eventreceiver_event_result::event_consumed;
}

void kvn_keystone2element_3D::on_mouse(const wxMouseEvent& event) {
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_MOUSEWHEEL) {
        const int rotation = event.GetWheelRotation();
        if (rotation != 0) {
            // Only the sign of the rotation counts, so a fast turn reported as one event zooms by
            // a single step.
            view.zoom(rotation > 0 ? 0.95f : 1.05f);
            render_flags |= render_preview;
        }
    } else if (type == wxEVT_LEFT_DOWN) {
        press_position = get_mouse_position_clamped_double();
    } else if (type == wxEVT_MOTION && event.ButtonIsDown(wxMOUSE_BTN_ANY)) {
        // The whole offset from the press applies at every move: the view
        // keeps moving while the mouse is held away from the press point.
        const auto [x, y] = get_mouse_position_clamped_double();
        view.drag(static_cast<float>(x - press_position.first), static_cast<float>(y - press_position.second),
                  event.ShiftDown(), event.ControlDown());
        render_flags |= render_preview;
    }
}

void kvn_keystone2element_3D::on_key(const kvn_wxkeyevent& event) {
    if (interaction_mode != mode_calibrate || event.key_kind != kvn_wxkeyevent::character) return;
    const kvn_rect& screen = get_screen_rect();
    const float tenth = event.ShiftDown() ? 0.1f : 1.0f;
    // One key press moves by one unit of the screen rectangle, or a tenth with Shift: at a width
    // of 800 that is 0.00125 or 0.000125. An empty rectangle gives a step of zero.
    const float step_x = screen.width() != 0.0f ? tenth / std::fabs(screen.width()) : 0.0f;
    const float step_y = screen.height() != 0.0f ? tenth / std::fabs(screen.height()) : 0.0f;
    switch (event.GetKeyCode()) {
        case WXK_TAB: {
            const element3d_selection selected = get_model().get_selected_vertices(true);
            if (!selected.empty()) select_vertex(element3d_next_vertex(selected, current_vertex, event.ShiftDown()));
            return;
        }
        case WXK_RETURN:
        case WXK_NUMPAD_ENTER:
            if (current_vertex == no_vertex) return;
            // Storing comes first, since clear_current_vertex() forgets which vertex the position
            // belongs to.
            commit_pointer_position();
            clear_current_vertex();
            return;
        case WXK_ESCAPE: clear_current_vertex(); return;
        case WXK_LEFT: pointer_position.first -= step_x; break;
        case WXK_RIGHT: pointer_position.first += step_x; break;
        case WXK_UP: pointer_position.second += step_y; break;
        case WXK_DOWN: pointer_position.second -= step_y; break;
        default: return;
    }
    // Each arrow key stores the new position and calibrates again at once, without waiting for
    // Enter.
    commit_pointer_position();
    render_flags |= render_preview;
}
