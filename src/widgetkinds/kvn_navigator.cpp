/*
 * Turns button, mouse and wheel input into changes of one rectangle, view, from which the
 * transform and the marked part follow. The handlers change view first and then call update.
 * Recording comes last, because an undo state copies the derived values along with the view. The
 * last recorded state and the start of a drag are process-wide, so they carry over from one
 * navigator to another.
 */
#include "widgetkinds/kvn_navigator.h"

#include <algorithm>

#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_desktop_settings.h"
#include "foundation/math/kvn_float_compare.h"
#include "widgetkinds/buttons/kvn_addbutton.h"
#include "widgetkinds/buttons/kvn_arrowbutton.h"
#include "widgetkinds/buttons/kvn_subtractbutton.h"
#include "widgets/events/kvn_mouse_dispatch.h"
#include "widgets/kvn_app_context.h"

namespace {

const kvn_rect navigator_unit_square{0.0f, 0.0f, 1.0f, 1.0f};

// Arrow directions of the buttons.
constexpr std::int32_t navigator_arrow_towards_up = 0;
constexpr std::int32_t navigator_arrow_towards_down = 1;
constexpr std::int32_t navigator_arrow_towards_right = 2;
constexpr std::int32_t navigator_arrow_towards_left = 3;

// Zoom steps are refused in below this view width and out above that one.
constexpr double navigator_narrowest_zoom_in = 0.05;
constexpr double navigator_widest_zoom_out = 20.0;
constexpr double navigator_zoom_step = 0.1;
// An arrow moves the view by this share of its size.
constexpr double navigator_arrow_step = 0.1;

// Process-wide, shared by every navigator.
t_kvn_navigator_undo_struct& navigator_last_recorded_state() {
    static t_kvn_navigator_undo_struct state;
    return state;
}
struct navigator_drag_start {
    std::int32_t x = 0;
    std::int32_t y = 0;
    kvn_rect view;
};
navigator_drag_start& navigator_view_drag_start() {
    static navigator_drag_start start;
    return start;
}

bool navigator_has_no_size(const kvn_rect& r) { return r.width() == 0.0f || r.height() == 0.0f; }

// The longer side decides, so 0.5 by 0.25 gives zoom 2. An extent of 0.005 would give 200 and is
// cut to 100; 20 would give 0.05 and is raised to 0.1.
float navigator_zoom_for(const kvn_rect& view) {
    const double extent = std::max(static_cast<double>(view.width()), static_cast<double>(view.height()));
    // A view without extent is as close as the zoom goes.
    if (extent == 0.0) return kvn_navigator::max_zoom;
    const auto z = static_cast<float>(1.0 / extent);
    return z > kvn_navigator::max_zoom ? kvn_navigator::max_zoom : std::max(kvn_navigator::min_zoom, z);
}

}  // namespace

// The update reached through reset_view is this class's own, as virtual calls in a constructor
// don't reach derived classes. The indexes passed to set_target are those receive_notification
// switches on.
kvn_navigator::kvn_navigator()
    : zoom_in_button(std::make_unique<kvn_addbutton>()),
      zoom_out_button(std::make_unique<kvn_subtractbutton>()),
      arrow_right(std::make_unique<kvn_arrowbutton>()),
      arrow_left(std::make_unique<kvn_arrowbutton>()),
      arrow_up(std::make_unique<kvn_arrowbutton>()),
      arrow_down(std::make_unique<kvn_arrowbutton>()) {
    arrow_right->set_direction(navigator_arrow_towards_right);
    arrow_left->set_direction(navigator_arrow_towards_left);
    arrow_up->set_direction(navigator_arrow_towards_up);
    arrow_down->set_direction(navigator_arrow_towards_down);
    reset_view();
    const kvn_wptr<kvn_widget> me = self();
    zoom_in_button->set_target(me, zoom_in_index);
    zoom_out_button->set_target(me, zoom_out_index);
    arrow_right->set_target(me, right_index);
    arrow_left->set_target(me, left_index);
    arrow_up->set_target(me, up_index);
    arrow_down->set_target(me, down_index);
}

// Defined here because unique_ptr can't delete the button types while they are only
// forward-declared.
kvn_navigator::~kvn_navigator() = default;

void kvn_navigator::update() {
    // Each edge is clamped alone, so a view outside the area collapses: x from 1.2 to 1.6 becomes
    // 1 to 1, without width.
    view_clamped = kvn_rect(std::clamp(view.x1, 0.0f, 1.0f), std::clamp(view.y1, 0.0f, 1.0f),
                            std::clamp(view.x2, 0.0f, 1.0f), std::clamp(view.y2, 0.0f, 1.0f));
    const kvn_rect& s = screen_rect;
    if (navigator_has_no_size(s)) {
        view_screen = kvn_rect();  // not drawn yet
    } else {
        view_screen = kvn_rect(s.x1 + s.width() * view_clamped.x1, s.y1 + s.height() * view_clamped.y1,
                               s.x1 + s.width() * view_clamped.x2, s.y1 + s.height() * view_clamped.y2);
    }
    zoom = navigator_zoom_for(view);
    // At zoom 2, x from 0 to 0.5 gives 1 - 0.5 = 0.5. The view's centre, -0.25 in centred
    // coordinates, then lands on 2 * -0.25 + 0.5 = 0.
    offset_x = zoom * 0.5 - (static_cast<double>(view.x1) + view.x2) * 0.5 * zoom;
    offset_y = zoom * 0.5 - (static_cast<double>(view.y1) + view.y2) * 0.5 * zoom;
}

void kvn_navigator::zoom_step(bool zoom_in) {
    const double w = static_cast<double>(view.x2) - view.x1;
    // The width is tested before the step, so the result may pass the limit: 0.06 still shrinks to
    // 0.048. The height is not tested.
    if (zoom_in && w < navigator_narrowest_zoom_in) return;
    if (!zoom_in && w > navigator_widest_zoom_out) return;
    inset_view(zoom_in ? navigator_zoom_step : -navigator_zoom_step);
    update();
}

void kvn_navigator::zoom_by(float f) {
    inset_view(f);
    update();
}

void kvn_navigator::inset_view(double f) {
    const double dx = (static_cast<double>(view.x2) - view.x1) * f;
    const double dy = (static_cast<double>(view.y2) - view.y1) * f;
    view = kvn_rect(static_cast<float>(view.x1 + dx), static_cast<float>(view.y1 + dy),
                    static_cast<float>(view.x2 - dx), static_cast<float>(view.y2 - dy));
}

void kvn_navigator::reset_view() {
    full_area = navigator_unit_square;
    view_clamped = navigator_unit_square;
    view = navigator_unit_square;
    update();
}

void kvn_navigator::shift_view(double dx, double dy) {
    view = kvn_rect(static_cast<float>(view.x1 + dx), static_cast<float>(view.y1 + dy),
                    static_cast<float>(view.x2 + dx), static_cast<float>(view.y2 + dy));
}

void kvn_navigator::receive_notification(const t_widget_notification& notification) {
    if (notification.kind != static_cast<float>(kvn_mouse_kind::release)) return;
    const double w = static_cast<double>(view.x2) - view.x1;
    const double h = static_cast<double>(view.y2) - view.y1;
    switch (static_cast<std::int32_t>(notification.id)) {
        case zoom_in_index: zoom_step(true); break;
        case zoom_out_index: zoom_step(false); break;
        // Arrow steps scale with the view: at a width of 0.5 one click moves it by 0.05. Smaller y
        // is further up.
        case right_index: shift_view(navigator_arrow_step * w, 0.0); break;
        case left_index: shift_view(-navigator_arrow_step * w, 0.0); break;
        case up_index: shift_view(0.0, -navigator_arrow_step * h); break;
        case down_index: shift_view(0.0, navigator_arrow_step * h); break;
        default: break;
    }
    update();
    // Also reached when zoom_step refused the step, so such a release is recorded too.
    if (undo_enabled) push_undo_state(kvn_undo_mode::record);
}

void kvn_navigator::handle_mouseevent(const t_widget_mouse_event& event) {
    kvn_draggeablearea::handle_mouseevent(event);
    switch (event.kind) {
        case kvn_mouse_kind::hover: mouse_receiver::grab(); return;
        case kvn_mouse_kind::leave: mouse_receiver::release(); return;
        case kvn_mouse_kind::press:
            // Decided at the press and kept for the whole drag. While the whole area is in view, a
            // press draws a new rectangle even inside the marked part.
            dragging_view = view.not_equals(navigator_unit_square) &&
                            view_screen.contains_point(static_cast<float>(event.x), static_cast<float>(event.y));
            if (dragging_view) drag_view(event, 1.0f, screen_rect, 1.0f, 1.0f);
            return;
        case kvn_mouse_kind::drag:
            if (dragging_view) drag_view(event, 1.0f, screen_rect, 1.0f, 1.0f);
            return;
        case kvn_mouse_kind::release:
            if (!dragging_view) {
                view = drag_rect;  // the rectangle just drawn
                update();
            }
            break;
        case kvn_mouse_kind::double_click: reset_view(); break;
        default: return;
    }
    record_after_mouse(event);
}

void kvn_navigator::record_after_mouse(const t_widget_mouse_event& event) {
    const t_kvn_navigator_undo_struct now = get_undo_state();
    t_kvn_navigator_undo_struct& last = navigator_last_recorded_state();
    if (now.view.equals(last.view)) return;
    // A rectangle one pixel wide counts as a click: the view may have changed, but neither the
    // history nor last takes it in.
    if (event.kind == kvn_mouse_kind::release && float_equals(drag_rect_px.width(), 1.0f)) return;
    if (undo_enabled) push_undo_state(kvn_undo_mode::record);
    last = now;
}

void kvn_navigator::drag_view(const t_widget_mouse_event& event, float scale, const kvn_rect& pixels, float factor_x,
                              float factor_y) {
    // Each drag event works from the stored start, not from the previous event, so rounding errors
    // don't add up over a long drag.
    navigator_drag_start& start = navigator_view_drag_start();
    if (event.kind == kvn_mouse_kind::press) {
        start.x = event.x;
        start.y = event.y;
        start.view = view;
        return;
    }
    if (event.kind != kvn_mouse_kind::drag || navigator_has_no_size(pixels)) return;
    // With scale and factors 1, a pointer 20 pixels to the right on a width of 200 gives dx -0.1;
    // subtracting it moves the view right by 0.1.
    const double dx = static_cast<float>(start.x - event.x) / pixels.width() / scale * factor_x;
    const double dy = static_cast<float>(start.y - event.y) / pixels.height() / scale * factor_y;
    view = kvn_rect(static_cast<float>(start.view.x1 - dx), static_cast<float>(start.view.y1 - dy),
                    static_cast<float>(start.view.x2 - dx), static_cast<float>(start.view.y2 - dy));
    update();
}

t_eventreceiver_event_result kvn_navigator::handle_event(wxMouseEvent event) {
    const int rotation = event.GetWheelRotation();
    // The inequality acts as an exclusive or: the reverse setting flips the direction.
    if (rotation != 0) zoom_step((rotation > 0) != is_mousewheel_reversed(kvn_app_context::current().config()));
    return t_eventreceiver_event_result::event_consumed;
}

// The base is named explicitly, since a plain undo() would call this override again without end.
void kvn_navigator::undo() { kvn_undoable<t_kvn_navigator_undo_struct>::undo(); }

void kvn_navigator::redo() { kvn_undoable<t_kvn_navigator_undo_struct>::redo(); }

t_kvn_navigator_undo_struct kvn_navigator::get_undo_state() {
    // Values are matched by position, and neighbours share a type, so a swapped pair would still
    // compile.
    return t_kvn_navigator_undo_struct{view, view_clamped, full_area, view_screen, offset_x, offset_y, zoom};
}

// Must cover the same fields as get_undo_state; the next update recomputes the derived ones.
void kvn_navigator::set_undo_state(t_kvn_navigator_undo_struct state) {
    view = state.view;
    view_clamped = state.view_clamped;
    full_area = state.full_area;
    view_screen = state.view_screen;
    offset_x = state.offset_x;
    offset_y = state.offset_y;
    zoom = state.zoom;
}
