/*
 * Turns mouse events into a rectangle and draws it. handle_mouseevent keeps the raw press and
 * pointer corners in one static rectangle and hands it to set_drag_rect, which normalises its own
 * copy and maps that to bounding-box units; the drawing uses the mapped copy. Because the mapping
 * reads the screen rectangle, an area has to be drawn before a drag can change what it shows.
 */
#include "widgetkinds/kvn_draggeablearea.h"

#include <utility>

#include "foundation/gl/kvn_gl_depth_offset_scope.h"
#include "foundation/gl/kvn_gl_scissor_scope.h"
#include "foundation/gl/kvn_gl_state.h"
#include "widgets/events/kvn_mouse_dispatch.h"
#include "widgets/kvn_target_notification.h"

namespace {

// The press corner (x1, y1) and the current corner (x2, y2) of the drag in
// progress, shared by every area.
kvn_rect& draggeablearea_corners() {
    static kvn_rect corners;
    return corners;
}

// (p - from) / (to - from) of the way from from_low to from_high, carried
// over onto onto_low..onto_high.
float draggeablearea_map(float p, float from_low, float from_high, float onto_low, float onto_high) {
    // A screen span of 100 to 300 mapped onto 0 to 2 turns 150 into 50 / 200 * 2 = 0.5. The from
    // span must not be empty; set_drag_rect checks that before it calls.
    return (p - from_low) / (from_high - from_low) * (onto_high - onto_low) + onto_low;
}

}  // namespace

void kvn_draggeablearea::handle_mouseevent(const t_widget_mouse_event& event) {
    kvn_widget::handle_mouseevent(event);
    kvn_rect& corners = draggeablearea_corners();
    const auto x = static_cast<float>(event.x);
    const auto y = static_cast<float>(event.y);
    switch (event.kind) {
        case kvn_mouse_kind::press:
            corners = kvn_rect(x, y, x + 1.0f, y + 1.0f);
            set_drag_rect(corners);
            break;
        case kvn_mouse_kind::drag:
            // Only the second corner moves, and the shared rectangle stays unnormalised. Dragging
            // left of the press point gives x2 < x1 here, while set_drag_rect swaps its own copy,
            // so the press corner is not lost.
            corners.x2 = x;
            corners.y2 = y;
            set_drag_rect(corners);
            break;
        // Keeps the corner of the last drag event; the position of the release itself is not read.
        case kvn_mouse_kind::release: set_drag_rect(corners); break;
        default: break;
    }
    notify_widget_target(target, target_index, 0.0f, static_cast<float>(event.kind));
}

void kvn_draggeablearea::set_drag_rect(const kvn_rect& r) {
    drag_rect_px = r;
    if (drag_rect_px.x2 < drag_rect_px.x1) std::swap(drag_rect_px.x1, drag_rect_px.x2);
    if (drag_rect_px.y1 > drag_rect_px.y2) std::swap(drag_rect_px.y1, drag_rect_px.y2);
    const kvn_rect& s = screen_rect;
    // Not drawn yet: nothing to map from.
    if (s.width() == 0.0f || s.height() == 0.0f) return;
    drag_rect.x1 = draggeablearea_map(drag_rect_px.x1, s.x1, s.x2, bbox.x1, bbox.x2);
    drag_rect.x2 = draggeablearea_map(drag_rect_px.x2, s.x1, s.x2, bbox.x1, bbox.x2);
    drag_rect.y1 = draggeablearea_map(drag_rect_px.y1, s.y1, s.y2, bbox.y1, bbox.y2);
    drag_rect.y2 = draggeablearea_map(drag_rect_px.y2, s.y1, s.y2, bbox.y1, bbox.y2);
}

void kvn_draggeablearea::draw() { draw_area_rect(true); }

void kvn_draggeablearea::draw_area_rect(bool show) {
    kvn_widget::draw();
    if (show) draw_drag_rect();
}

void kvn_draggeablearea::draw_drag_rect() {
    if (shows_drag_rect()) draw_drag_box();
}

bool kvn_draggeablearea::shows_drag_rect() const { return !is_edge_dragging() && is_active(); }

void kvn_draggeablearea::draw_drag_box() {
    const gl_scissor_scope saved = save_scissor_state();
    apply_scissor();
    const gl_depth_offset_scope fill_layer(gl_depth_offset_scope::layer_step);
    set_color(drag_fill_color);
    drag_rect.draw_filled();
    const gl_depth_offset_scope outline_layer(gl_depth_offset_scope::layer_step);
    set_color(drag_outline_color);
    drag_rect.draw_outline();
}
