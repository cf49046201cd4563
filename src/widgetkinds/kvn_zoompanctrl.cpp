/*
 * Combines a percent field with a face whose left half pans and whose right half zooms. A press
 * stores the point and the half; while the control is active, each draw then compares the pointer
 * with that point and moves the pan or the zoom a step. Zoom changes made here are shown in the
 * field, whose report comes back through receive_notification and sets both zoom factors. Owners
 * are told through notify and use the result by calling apply_transform.
 */
#include "widgetkinds/kvn_zoompanctrl.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "foundation/gl/kvn_gl_depth_offset_scope.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_matrix_scope.h"
#include "foundation/gl/kvn_gl_mouse.h"
#include "foundation/math/kvn_float_compare.h"
#include "widgets/events/kvn_mouse_dispatch.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_target_notification.h"
#include "widgets/skin/kvn_skin_atlas.h"

namespace {

constexpr int zoompan_min_percent = 50;
constexpr int zoompan_max_percent = 1000;
constexpr int zoompan_percent_step = 5;
constexpr float zoompan_field_width = 3.0f;
constexpr float zoompan_face_width = 2.0f;
constexpr float zoompan_face_height = 1.0f;
// The pointer must be this many pixels above or below the press point
// before the zoom moves.
constexpr int zoompan_zoom_dead_zone = 3;
// Per frame of zooming in or out, in single precision.
constexpr float zoompan_zoom_in_factor = 1.05f;
constexpr float zoompan_zoom_out_factor = 0.95f;
// Pixels of pointer distance per pan unit at 100 %.
constexpr double zoompan_pan_divisor = 6.0;

const kvn_skin_atlas& zoompan_atlas() {
    const kvn_skin_atlas* const skin = kvn_app_context::current().skin();
    if (!skin) throw std::logic_error("zoom/pan control drawn without the skin atlas");
    return *skin;
}

}  // namespace

kvn_zoompanctrl::kvn_zoompanctrl() : zoom_control(std::make_unique<kvn_intcontrol>()) {
    bbox.x2 = zoompan_face_width;
    bbox.y2 = zoompan_face_height;
    zoom_control->set_range(zoompan_min_percent, zoompan_max_percent, zoompan_percent_step);
    zoom_control->set_caption("%");
    zoom_control->set_x2(zoompan_field_width);
    zoom_control->show_step_buttons = false;
    // Range and target are in place before the first value, so 100 falls within the limits and its
    // report can already reach this widget.
    zoom_control->set_target(self(), zoom_control_index);
    zoom_control->set_value(100);
}

// Destroying the field in the body ends it while the other members of this widget, its target,
// still exist.
kvn_zoompanctrl::~kvn_zoompanctrl() { zoom_control.reset(); }

float kvn_zoompanctrl::get_width() const { return zoom_control->get_width() + bbox.width(); }

void kvn_zoompanctrl::notify(float notification_kind) {
    notify_widget_target(target, target_index, 0.0f, notification_kind);
}

void kvn_zoompanctrl::apply_transform(bool centred) {
    const auto zx = static_cast<float>(zoom_x);
    const auto zy = static_cast<float>(zoom_y);
    // Points are panned first, then scaled, then shifted. At zoom 2 without pan the shift is -0.5,
    // so 0.5 goes to 1.0 and back to 0.5: the middle of the unit square stays put.
    if (centred) translate_matrix(0.5f - zx * 0.5f, 0.5f - zy * 0.5f, 0.0f);
    scale_matrix(zx, zy, 1.0f);
    translate_matrix(static_cast<float>(pan_x), static_cast<float>(pan_y), 0.0f);
}

void kvn_zoompanctrl::reset(int mode) {
    if (mode == reset_all || mode == reset_pan) {
        pan_x = 0.0;
        pan_y = 0.0;
    }
    if (mode == reset_all || mode == reset_zoom) {
        zoom_x = reset_zoom_x;
        zoom_y = reset_zoom_y;
        show_zoom_percent(reset_zoom_x);
    }
}

// The fraction of a percent is cut off: one step up from 1.0 uses the float nearest 1.05, which is
// slightly smaller, so the field is given 104, not 105.
void kvn_zoompanctrl::show_zoom_percent(double zoom) {
    // The field clamps the number and reports it back (receive_notification).
    zoom_control->set_value(static_cast<int>(zoom * 100.0));
}

void kvn_zoompanctrl::receive_notification(const t_widget_notification& notification) {
    if (static_cast<int>(notification.kind) != static_cast<int>(kvn_intcontrol::kind_changed) ||
        static_cast<int>(notification.id) != zoom_control_index)
        return;
    // The field counts in percent, so 150 becomes 1.5 on both axes, replacing whatever zoom_step
    // or reset had stored.
    zoom_x = zoom_control->get_int_value() * 0.01;
    zoom_y = zoom_x;
    notify(kind_zoom_changed);
}

// The face's screen rectangle split at the whole pixel of its centre.
int kvn_zoompanctrl::face_centre_x() const { return static_cast<int>(screen_rect.x1 + screen_rect.width() * 0.5f); }

void kvn_zoompanctrl::handle_mouseevent(const t_widget_mouse_event& event) {
    kvn_widget::handle_mouseevent(event);
    // Sent before the switch acts, so on a double click the target still finds the old pan and
    // zoom.
    notify_widget_target(target, target_index, get_value(), static_cast<float>(event.kind));
    switch (event.kind) {
        case kvn_mouse_kind::press:
            press_x = event.x;
            press_y = event.y;
            // The choice holds for the whole drag, even when the pointer crosses into the other
            // half. The centre pixel itself pans.
            zoom_drag = event.x > face_centre_x() ? 1 : 0;
            break;
        case kvn_mouse_kind::double_click: reset_at(event.x, event.y); break;
        default: break;
    }
}

// A point outside the screen rectangle resets both pan and zoom; the centre pixel belongs to the
// zoom half here.
void kvn_zoompanctrl::reset_at(int x, int y) {
    if (!screen_rect.contains(x, y)) {
        reset(reset_all);
    } else if (x < face_centre_x()) {
        reset(reset_pan);
    } else {
        reset(reset_zoom);
    }
}

void kvn_zoompanctrl::draw() {
    // The face goes right of the number field; the caller's matrix stays.
    const gl_matrix_scope beside_field;
    const gl_depth_offset_scope field_layer(gl_depth_offset_scope::layer_step);
    zoom_control->draw();
    translate_matrix(zoom_control->get_width(), 0.0f, 0.0f);
    const gl_depth_offset_scope own_layer(gl_depth_offset_scope::layer_step);
    kvn_widget::draw();
    const gl_depth_offset_scope face_layer(gl_depth_offset_scope::layer_step);
    draw_face();
    // One step per drawing, so a pointer held still away from the press point goes on zooming or
    // panning as long as frames are drawn. The face is already drawn by then.
    if (is_active()) {
        const auto [x, y] = get_mouse_position_gl();
        step_towards(x, y);
    }
}

void kvn_zoompanctrl::draw_face() {
    const gl_matrix_scope face;
    scale_matrix(bbox.width(), bbox.height(), 1.0f);
    zoompan_atlas().draw_zoompan_face();
}

void kvn_zoompanctrl::step_towards(int mouse_x, int mouse_y) {
    // Measured from the press point, not from the last frame, so the distance sets the speed.
    const int dx = mouse_x - press_x;
    const int dy = mouse_y - press_y;
    if (zoom_drag) {
        zoom_step(dy);
    } else {
        pan_step(dx, dy);
    }
}

void kvn_zoompanctrl::zoom_step(int dy) {
    // A distance of exactly 3 pixels still does nothing; 4 is the first that zooms.
    if (dy > zoompan_zoom_dead_zone) {
        zoom_x *= static_cast<double>(zoompan_zoom_in_factor);
    } else if (dy < -zoompan_zoom_dead_zone) {
        zoom_x *= static_cast<double>(zoompan_zoom_out_factor);
    } else {
        return;
    }
    zoom_y = zoom_x;
    show_zoom_percent(zoom_x);
    // receive_notification may already have told the target during the previous call; this one
    // reaches it in either case.
    notify(kind_zoom_changed);
}

void kvn_zoompanctrl::pan_step(int dx, int dy) {
    const float distance =
        std::sqrt(static_cast<float>(dx) * static_cast<float>(dx) + static_cast<float>(dy) * static_cast<float>(dy));
    // The field's lower limit of 50 keeps the divisor away from zero, and a larger zoom makes the
    // pan slower.
    const float per_zoom = 1.0f / zoom_control->get_value_float();
    const auto f =
        static_cast<float>(static_cast<double>(per_zoom) * (static_cast<double>(distance) / zoompan_pan_divisor));
    // A pointer still at the press point gives 0, so neither the pan nor the target is touched.
    if (float_equals(f, 0.0f)) return;
    // Only the axis with the larger distance moves, and a tie goes to y. With a field value of
    // 100, dx = 30 and dy = 0, f is 0.01 * 5 = 0.05 and pan_x grows by 1.5; twice the distance
    // gives four times the step.
    if (std::abs(dx) > std::abs(dy)) {
        pan_x += static_cast<double>(f * static_cast<float>(dx));
    } else {
        pan_y += static_cast<double>(f * static_cast<float>(dy));
    }
    notify(kind_pan_changed);
}
