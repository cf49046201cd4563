/*
 * Turns pointer and wheel input into the slider's value and draws the bar from that value.
 * handle_mouseevent records the press and computes each drag from it, handle_event adds wheel
 * steps, and both store the result through setValue. Drags use geometry(), whose extent comes from
 * screen_rect, so they follow the measures of the last drawing. The thumb length set by set_page
 * enters the drag, the wheel step and the drawing alike.
 */
#include "widgetkinds/kvn_scrollbar.h"

#include <stdexcept>

#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_desktop_settings.h"
#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/gl/kvn_gl_depth_offset_scope.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_matrix_scope.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/math/kvn_float_compare.h"
#include "widgets/events/kvn_mouse_dispatch.h"
#include "widgets/kvn_app_context.h"
#include "widgets/skin/kvn_skin_atlas.h"

namespace {

constexpr kvn_color scrollbar_track_colour{1.0f, 1.0f, 1.0f, 0.8f};
constexpr kvn_color scrollbar_thumb_idle{0.0f, 0.0f, 0.0f, 0.3f};
constexpr kvn_color scrollbar_thumb_dragged{0.0f, 0.0f, 0.0f, 0.5f};

const kvn_skin_atlas& scrollbar_atlas() {
    const kvn_skin_atlas* const skin = kvn_app_context::current().skin();
    // Reached only for bars long enough to have arrows; shorter ones draw without a skin.
    if (!skin) throw std::logic_error("scrollbar arrows drawn without the skin atlas");
    return *skin;
}

}  // namespace

kvn_scrollbar_geometry kvn_scrollbar::geometry() const {
    kvn_scrollbar_geometry measures;
    measures.extent = horizontal ? screen_rect.width() : screen_rect.height();
    measures.dpi_scale = get_dpi_scale();
    return measures;
}

void kvn_scrollbar::set_page(std::int32_t visible, std::int32_t total) {
    // The present size is handed in as the fallback for a page that is not positive.
    thumb_size = kvn_scrollbar_geometry::thumb_size_for_page(thumb_size, visible, total);
}

void kvn_scrollbar::handle_mouseevent(const t_widget_mouse_event& event) {
    kvn_widget::handle_mouseevent(event);
    switch (event.kind) {
        case kvn_mouse_kind::hover:
            // No other case clears this flag, so after a drag the thumb keeps its darker colour
            // until the next hover event.
            moved = false;
            mouse_receiver::grab();
            break;
        case kvn_mouse_kind::leave: mouse_receiver::release(); break;
        case kvn_mouse_kind::press:
            // Drags are measured from this value and point, not from the previous drag event, so
            // rounding does not add up and a pointer that returns to the press point restores the
            // value.
            press_value = get_value();
            press_x = event.x;
            press_y = event.y;
            break;
        case kvn_mouse_kind::drag: {
            moved = true;
            const double p = horizontal ? event.x : event.y;
            const double q = horizontal ? press_x : press_y;
            setValue(geometry().drag_value(press_value, p, q, thumb_size));
            break;
        }
        default: break;
    }
    // Sent after the switch, so on a drag the target can already read the new value.
    notify_slider_target(static_cast<float>(event.kind));
}

t_eventreceiver_event_result kvn_scrollbar::handle_event(wxMouseEvent event) {
    const int rotation = event.GetWheelRotation();
    // Only the sign of the rotation is used: an event that carries several notches still moves the
    // value by one step.
    if (rotation != 0 && get_hover_time() != 0) {
        // The inequality works as an exclusive or: the reversed setting flips the direction,
        // otherwise a positive rotation raises the value.
        const bool up = (rotation > 0) != is_mousewheel_reversed(kvn_app_context::current().config());
        const float step = kvn_scrollbar_geometry::wheel_step(thumb_size);
        setValue(get_value() + (up ? step : -step));
    }
    // Also returned when the pointer is elsewhere and nothing has moved.
    return t_eventreceiver_event_result::event_consumed;
}

void kvn_scrollbar::draw() {
    // Besides having nothing to show, a box without height would make the division for start below
    // divide by zero.
    if (float_equals(bbox.width(), 0.0f) || float_equals(bbox.height(), 0.0f)) return;
    matrix_mode_modelview();
    const gl_matrix_scope matrix;
    const kvn_color thumb_colour = moved ? scrollbar_thumb_dragged : scrollbar_thumb_idle;
    const double thickness = kvn_scrollbar_geometry::bar_thickness_px * get_dpi_scale();
    if (horizontal) {
        apply_rect_transform({0.0, 0.0}, {-1.0, thickness}, bbox);
    } else {
        apply_rect_transform({-thickness, 0.0}, {thickness, -1.0}, bbox);
    }

    // This scope and the two further layer scopes last until draw returns, so they nest in the
    // order strip, arrows, thumb.
    const gl_depth_offset_scope track_layer(gl_depth_offset_scope::layer_step);
    set_color(scrollbar_track_colour);
    kvn_widget::draw();

    const kvn_scrollbar_geometry measures = geometry();
    const double arrow = measures.arrow_size();
    const double screen_w = screen_rect.width();
    const double screen_h = screen_rect.height();
    // Where the box starts along a vertical bar, in pixels.
    const double start = horizontal ? 0.0 : screen_h / bbox.height() * bbox.y1;
    const kvn_rect unit(0.0f, 0.0f, 1.0f, 1.0f);

    const gl_depth_offset_scope arrow_layer(gl_depth_offset_scope::layer_step);
    if (arrow > 0.0) {
        const kvn_skin_atlas& atlas = scrollbar_atlas();
        const auto draw_arrow_at = [&](std::pair<double, double> position, std::pair<double, double> size,
                                       void (kvn_skin_atlas::*picture)() const) {
            // Each arrow gets its own matrix, so the second is placed from the bar's origin and
            // not from the first arrow.
            const gl_matrix_scope arrow_matrix;
            apply_rect_transform(position, size, unit);
            (atlas.*picture)();
        };
        if (horizontal) {
            draw_arrow_at({0.0, 0.0}, {arrow, thickness}, &kvn_skin_atlas::draw_scroll_left);
            draw_arrow_at({screen_w - arrow, 0.0}, {arrow, thickness}, &kvn_skin_atlas::draw_scroll_right);
        } else {
            draw_arrow_at({0.0, start}, {thickness, arrow}, &kvn_skin_atlas::draw_scroll_top);
            draw_arrow_at({0.0, screen_h - arrow + start}, {thickness, arrow}, &kvn_skin_atlas::draw_scroll_bottom);
        }
    }

    const gl_depth_offset_scope thumb_layer(gl_depth_offset_scope::layer_step);
    const double along = measures.thumb_start(static_cast<float>(get_value()), thumb_size);
    // A thumb size of 0.4 on a track of 300 pixels gives 120 pixels, leaving 180 for its travel.
    const double length = measures.track_length() * thumb_size;
    const gl_matrix_scope thumb_matrix;
    if (horizontal) {
        apply_rect_transform({along, 0.0}, {length, thickness}, unit);
    } else {
        // start carries the box's offset in pixels: a box from y = -2 to 0 that is 200 pixels high
        // gives 200 / 2 * -2 = -200, and the thumb is counted from there.
        apply_rect_transform({0.0, along + start}, {thickness, length}, unit);
    }
    set_color(thumb_colour);
    unit.draw_filled();
}
