// The default mouse handling of kvn_widget: edge dragging of resizable
// widgets, the active flag, the show-wire toggle and the leave event.
#include <algorithm>

#include <imgui.h>
#include <wx/cursor.h>

#include "foundation/desktop/kvn_main_frame.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/events/kvn_mouse_dispatch.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_main_layout_host.h"
#include "widgets/kvn_target_notification.h"
#include "widgets/kvn_widget.h"
#include "widgets/pivots/kvn_edge_grab_cursor.h"

namespace {

// Edge flags: which edges can move, and which are grabbed now.
constexpr std::uint32_t movable_x1 = 0x1, movable_x2 = 0x2, movable_y2 = 0x4, movable_y1 = 0x8;
// Each grabbed flag is its movable flag shifted left by four bits, for example 0x2 and 0x20 for
// x2, so the mask 0xF0 clears the grabs and keeps what may move.
constexpr std::uint32_t grabbed_x1 = 0x10, grabbed_x2 = 0x20, grabbed_y2 = 0x40, grabbed_y1 = 0x80;
constexpr std::uint32_t grabbed_bits = 0xF0;
constexpr float grab_reach = 20.0f;  // pixels inside an edge that grab it

void notify(const kvn_wptr<kvn_widget>& target, std::int32_t index, float kind) {
    notify_widget_target(target, index, 0.0f, kind);
}

}  // namespace

// Resizing spans several events: a hover picks the edges and computes scale and offset, drags
// apply them, and a release drops the grab. A drag therefore relies on the last hover before the
// press.
void kvn_widget::handle_mouseevent(const t_widget_mouse_event& event) {
    switch (event.kind) {
        case kvn_mouse_kind::hover:
            update_edge_grab(event);
            show_in_status_field(get_name());
            break;
        case kvn_mouse_kind::drag:
            if (is_resizable() && is_edge_dragging()) {
                // Starts from the current box, so edges that are not grabbed keep their place. At
                // most one edge per axis moves; a corner grab moves one of each.
                kvn_rect box = bbox;
                const auto x = static_cast<float>(event.x * edge_drag_scale_x + edge_drag_offset_x);
                const auto y = static_cast<float>(event.y * edge_drag_scale_y + edge_drag_offset_y);
                // A grabbed edge stops at the layout minimum, so that a
                // pointer dragged past it leaves the box at its least size.
                if (edge_flags & grabbed_x2) {
                    box.x2 = std::max(x, layout_min.x2);
                } else if (edge_flags & grabbed_x1) {
                    box.x1 = std::min(x, layout_min.x1);
                }
                if (edge_flags & grabbed_y2) {
                    box.y2 = std::max(y, layout_min.y2);
                } else if (edge_flags & grabbed_y1) {
                    box.y1 = std::min(y, layout_min.y1);
                }
                set_layout_rect(box);
                notify(target, target_index, t_widget_notification::kind_resized);
            }
            break;
        case kvn_mouse_kind::press: active = 1; break;
        case kvn_mouse_kind::release: {
            if (is_resizable()) {
                edge_flags &= ~grabbed_bits;
                // Sent on each release of a resizable widget, whether or not an edge was held.
                notify(target, target_index, t_widget_notification::kind_resize_released);
            }
            active = 0;
            const kvn_widgetregistry* registry = kvn_app_context::current().registry();
            // The dispatcher sets the drop target just for the delivery. The notification goes to
            // the target of the widget dropped onto, with that widget's index, not to this
            // widget's own target.
            const kvn_wptr<kvn_widget> drop = registry ? registry->drop_target : kvn_wptr<kvn_widget>();
            if (drop && drop.target() != this) {
                notify(drop->get_target(), drop->get_target_index(), t_widget_notification::kind_dropped_onto);
            }
            break;
        }
        case kvn_mouse_kind::double_click: show_wire = show_wire ? 0 : 1; break;
        case kvn_mouse_kind::leave:
            hover_start = 0;
            update_edge_grab(event);
            break;
        default: break;
    }
}

void kvn_widget::update_edge_grab(const t_widget_mouse_event& event) {
    if (!is_resizable()) return;
    // Returns before the edge flags are touched: a leave can arrive in the middle of an edge drag,
    // when the pointer outruns the box, and the drag has to go on.
    if (event.kind == kvn_mouse_kind::leave) {
        set_main_frame_cursor(wxCursor(wxCURSOR_ARROW), false);
        return;
    }
    // On a small widget the reach shrinks to its size: at 12 pixels wide, a is 12, not 20.
    const float a = std::min(screen_rect.width(), grab_reach);
    const float b = std::min(screen_rect.height(), grab_reach);
    edge_drag_scale_x = get_width() / screen_rect.width();
    edge_drag_scale_y = get_height() / screen_rect.height();

    kvn_grabbed_edges grab;
    // The test is strict: with x2 at 200 and a reach of 20, 181 grabs and 180 does not. Where both
    // reaches overlap, x2 wins over x1.
    if ((edge_flags & movable_x2) && screen_rect.x2 - event.x < a) {
        grab.x2 = true;
        // The offset keeps the edge from jumping to the pointer. With a scale of 0.5, bbox.x2 at
        // 100 and the pointer at 190, it is 5; dragging to 210 then gives 210 x 0.5 + 5 = 110.
        edge_drag_offset_x = bbox.x2 - event.x * edge_drag_scale_x;
    } else if ((edge_flags & movable_x1) && event.x - screen_rect.x1 < a) {
        grab.x1 = true;
        edge_drag_offset_x = bbox.x1 - event.x * edge_drag_scale_x;
    }
    if ((edge_flags & movable_y2) && screen_rect.y2 - event.y < b) {
        grab.y2 = true;
        edge_drag_offset_y = bbox.y2 - event.y * edge_drag_scale_y;
    } else if ((edge_flags & movable_y1) && event.y - screen_rect.y1 < b) {
        grab.y1 = true;
        edge_drag_offset_y = bbox.y1 - event.y * edge_drag_scale_y;
    }

    edge_flags &= ~grabbed_bits;
    if (grab.x1) edge_flags |= grabbed_x1;
    if (grab.x2) edge_flags |= grabbed_x2;
    if (grab.y2) edge_flags |= grabbed_y2;
    if (grab.y1) edge_flags |= grabbed_y1;
    if (is_edge_dragging()) notify(target, target_index, t_widget_notification::kind_edge_grabbed);
    set_main_frame_cursor(wxCursor(edge_grab_cursor(grab)), false);
}

// ImGui's hover query concerns the item submitted last, so call this directly after drawing the
// widget's item.
void kvn_widget::show_status_text() const {
    if (ImGui::IsItemHovered()) show_in_status_field(get_name());
}
