/*
 * Moves a point on behalf of the mouse, owners, receivers and undo, and reports to a target. A
 * press stores the pointer position and the drag's start; each drag event then converts its whole
 * distance from the press into pivot units and adds it to that start, so rounding errors do not
 * build up. A standalone pivot moves itself, while the others move through the shared selection.
 * Changing x and y, notifying the target and recording undo are separate steps, and the plain
 * setters do only the first.
 */
#include "widgets/pivots/kvn_pivot.h"

#include <tinyxml.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include <wx/cursor.h>
#include <wx/gdicmn.h>

#include "foundation/desktop/kvn_main_frame.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/xml/kvn_xml_values.h"
#include "widgets/events/kvn_modifier_keys.h"
#include "widgets/events/kvn_mouse_dispatch.h"
#include "widgets/kvn_target_notification.h"
#include "widgets/undo/kvn_store_widget_undo_state.h"

namespace {

// Reads one attribute as a double; a missing, unreadable or non-finite
// value leaves the float as it is.
// A value that is not a number, or that no float can hold (it would turn
// into an infinity), leaves the field as it was.
void read_finite_pivot_attribute(TiXmlElement* element, const char* name, float& field) {
    // NaN fails the isfinite test, so the field survives when the reader assigns nothing. A value
    // such as 1e39 is finite as a double but exceeds the largest float, about 3.4e38, and is
    // dropped too.
    double read = std::numeric_limits<double>::quiet_NaN();
    xml_get_double(element, {name, &read});
    if (std::isfinite(read) && std::fabs(read) <= std::numeric_limits<float>::max()) field = static_cast<float>(read);
}

}  // namespace

kvn_pivot::kvn_pivot(bool standalone_pivot) : standalone(standalone_pivot) {
    x_input = std::make_unique<kvn_ioreceiver_widget>(receiver_delay_ms);
    y_input = std::make_unique<kvn_ioreceiver_widget>(receiver_delay_ms);
    // The children are passed as raw pointers while the unique_ptr members keep ownership. Both
    // receivers report back to this pivot, and receive_notification tells them apart by the index
    // given here.
    add_child("xposition", x_input.get());
    add_child("yposition", y_input.get());
    x_input->set_target(self(), x_receiver_index);
    y_input->set_target(self(), y_receiver_index);
}

kvn_pivot::~kvn_pivot() {
    // The selection holds plain pointers, so the pivot must leave it before its memory goes.
    set_selected(this, false);
    y_input.reset();
    x_input.reset();
}

// ---- undo history ------------------------------------------------------------

std::shared_ptr<void> kvn_pivot::get_undo_state() { return std::make_shared<wxRealPoint>(x, y); }

// The state must be a non-null wxRealPoint as made by get_undo_state, since the cast from void
// cannot check the type. Only x and y are restored; scale and z are not part of the history. The
// target is told, so it follows an undo as it follows a move.
void kvn_pivot::set_undo_state(std::shared_ptr<void> state) {
    const auto* position = static_cast<const wxRealPoint*>(state.get());
    x = static_cast<float>(position->x);
    y = static_cast<float>(position->y);
    notify_moved();
}

void kvn_pivot::sends(float notification_kind) {
    if (target) notify_widget_target(target, target_index, get_value(), notification_kind);
}

void kvn_pivot::notify_moved() { sends(kind_moved); }

void kvn_pivot::notify_moving() { sends(kind_moving); }

// ---- position -----------------------------------------------------------------

void kvn_pivot::set_position(std::pair<float, float> position) {
    x = position.first;
    y = position.second;
}

// Returns x after narrowing to float, so the result can differ slightly from the position passed
// in.
double kvn_pivot::set_position_d(point position) {
    x = static_cast<float>(position.first);
    y = static_cast<float>(position.second);
    return x;
}

void kvn_pivot::set_position_xy(float new_x, float new_y) { set_position({new_x, new_y}); }

void kvn_pivot::translate_by(std::pair<float, float> delta) {
    x += delta.first;
    y += delta.second;
}

// Records the position after it is set, so the history gets the new point. The target is not
// notified.
void kvn_pivot::move_to(float new_x, float new_y) {
    set_position({new_x, new_y});
    store_widget_undo_state(*this, kvn_undo_mode::initial_state);
}

void kvn_pivot::move_to_d(point position) {
    set_position_d(position);
    store_widget_undo_state(*this, kvn_undo_mode::initial_state);
}

// Leaves the depth at 0, whereas draw_transformed and draw_handle translate by z as well.
void kvn_pivot::apply_transform() {
    translate_matrix(x, y, 0.0f);
    scale_matrix(scale, scale, 1.0f);
}

// ---- notifications and XML ---------------------------------------------------------

void kvn_pivot::receive_notification(const t_widget_notification& notification) {
    // Both kinds are cut to whole numbers before the comparison, so 4.5 would count as 4.
    if (static_cast<int>(notification.kind) != static_cast<int>(kind_value_set)) return;
    const auto index = static_cast<std::int32_t>(notification.id);
    if (index == x_receiver_index) x = notification.value;
    if (index == y_receiver_index) y = notification.value;
    notify_moved();
}

void kvn_pivot::store_xml(TiXmlNode* parent) {
    auto element = std::make_unique<TiXmlElement>("Pivot");
    TiXmlElement* written = element.get();
    xml_put_float(
        xml_put_float(xml_put_float(xml_put_float(written, {"scale", &scale}), {"transX", &x}), {"transY", &y}),
        {"transZ", &z});
    kvn_button::store_xml(written);
    // LinkEndChild takes ownership of the element, hence the release; until then the unique_ptr
    // frees it if something throws.
    parent->LinkEndChild(element.release());
}

void kvn_pivot::load_xml(const TiXmlElement* element, std::int32_t mode) {
    // The readers only read; they take the element by mutable reference.
    auto* readable = const_cast<TiXmlElement*>(element);
    read_finite_pivot_attribute(readable, "scale", scale);
    read_finite_pivot_attribute(readable, "transX", x);
    read_finite_pivot_attribute(readable, "transY", y);
    read_finite_pivot_attribute(readable, "transZ", z);
    if (const TiXmlElement* button = element->FirstChildElement("Button")) kvn_button::load_xml(button, mode);
    // Gives the history a starting position for undo to return to. Loading again into a filled
    // history adds no state.
    if (undo_history.empty()) store_widget_undo_state(*this, kvn_undo_mode::initial_state);
}

// ---- mouse (OpenGL handle) -------------------------------------------------------------

void kvn_pivot::handle_mouseevent(const t_widget_mouse_event& event) {
    kvn_button::handle_mouseevent(event);
    switch (event.kind) {
        case kvn_mouse_kind::press:
        case kvn_mouse_kind::right_press: press_at(event); break;
        case kvn_mouse_kind::drag: drag_to(event); break;
        // Drag moves record no undo while they run; the release records the final positions once,
        // and only if this pivot is selected.
        case kvn_mouse_kind::release: store_selection_undo_states(this); break;
        case kvn_mouse_kind::hover:
            if (sizing_cursor) show_sizing_cursor(true);
            break;
        case kvn_mouse_kind::leave:
            if (sizing_cursor) show_sizing_cursor(false);
            break;
        default: break;
    }
}

void kvn_pivot::press_at(const t_widget_mouse_event& event) {
    press_position = {event.x, event.y};
    const float centre_x = screen_rect.x1 + (screen_rect.x2 - screen_rect.x1) * 0.5f;
    const float centre_y = screen_rect.y1 + (screen_rect.y2 - screen_rect.y1) * 0.5f;
    // The pointer's distance from the handle's centre: with a rectangle from 100 to 120 and a
    // press at 113, the x offset is 3.
    press_offset = {event.x - centre_x, event.y - centre_y};
    if (standalone) {
        drag_start = {x, y};
        return;
    }
    if (!kvn_is_ctrl_down()) {
        // Pressing a pivot that is already selected keeps the group, so the following drag can
        // move all of it.
        if (!is_selected(this)) clear_selection();
        set_selected(this, true);
    }
    // Drag moves are added to these stored starts, so they must be taken afresh at each press,
    // after the selection has settled.
    remember_selection_positions();
}

void kvn_pivot::drag_to(const t_widget_mouse_event& event) {
    if (drag_locked || !is_point_on_canvas(wxPoint(event.x, event.y))) return;
    double dx = static_cast<float>(event.x - press_position.first);
    double dy = static_cast<float>(event.y - press_position.second);
    apply_ctrl_axis_rule(dx, dy);
    // Screen pixels per pivot unit: a rectangle 200 pixels wide for a width of 2 at scale 1 gives
    // 100, so a drag of 50 pixels is 0.5 units before pixel_factor is applied.
    const double pixels_per_unit_x = (screen_rect.x2 - screen_rect.x1) / (get_width() * scale);
    const double pixels_per_unit_y = (screen_rect.y2 - screen_rect.y1) / (get_height() * scale);
    // Before the first drawing the screen rectangle is empty: no scale to
    // measure the drag with.
    if (!std::isnormal(pixels_per_unit_x) || !std::isnormal(pixels_per_unit_y)) return;
    move_from_drag_start(dx / pixels_per_unit_x * pixel_factor.first, dy / pixels_per_unit_y * pixel_factor.second);
}

// The delta counts from the start of the drag, not from the last event. The standalone branch
// neither clamps nor notifies.
void kvn_pivot::move_from_drag_start(double dx, double dy) {
    if (!standalone) {
        move_selection(dx, dy, false);
        return;
    }
    x = static_cast<float>(drag_start.first + dx);
    y = static_cast<float>(drag_start.second + dy);
}

void kvn_pivot::show_sizing_cursor(bool on) const {
    if (on) {
        set_main_frame_cursor(wxCursor(wxCURSOR_SIZING), false);
    } else {
        set_main_frame_cursor(wxCursor(wxCURSOR_ARROW), true);
    }
}

// With Control held, (5, -3) becomes (5, 0), and the tie (4, 4) becomes (0, 4). Signs are ignored
// in the comparison.
void kvn_pivot::apply_ctrl_axis_rule(double& dx, double& dy) {
    if (!kvn_is_ctrl_down()) return;
    if (std::abs(dy) < std::abs(dx)) {
        dy = 0.0;
    } else {
        dx = 0.0;
    }
}

// ---- drags routed by owners -------------------------------------------------------------

void kvn_pivot::recentre_press() {
    // Shifts the press point to the handle's centre, so that the next drag brings the centre under
    // the pointer: a press at 113 with offset 3 becomes 110. Clearing the offset makes a second
    // call change nothing.
    press_position.first -= press_offset.first;
    press_position.second -= press_offset.second;
    press_offset = {0.0, 0.0};
}

// Stores the drag's start but leaves press_position alone, because drag_by receives finished
// deltas instead of pointer positions. Call it before the first drag_by, or the movement is added
// to an older start.
void kvn_pivot::begin_drag_at(point at) {
    press_offset = at;
    if (standalone) {
        drag_start = {x, y};
        return;
    }
    select_for_drag();
}

void kvn_pivot::select_for_drag() {
    // With Control held the pivot joins the existing selection instead of replacing it.
    if (!kvn_is_ctrl_down() && !is_selected(this)) clear_selection();
    set_selected(this, true);
    remember_selection_positions();
}

// The delta is the total since begin_drag_at, in pixels; passing only the latest step would make
// the pivot fall back towards its start. Both pixels_per_unit values must be nonzero, as they are
// divisors.
void kvn_pivot::drag_by(std::pair<float, float> delta, std::pair<float, float> pixels_per_unit) {
    double dx = delta.first;
    double dy = delta.second;
    apply_ctrl_axis_rule(dx, dy);
    move_from_drag_start(dx / pixels_per_unit.first, dy / pixels_per_unit.second);
}
