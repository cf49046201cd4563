/*
 * Turns a raw button and kind into one delivery. The screen rectangles of the last frame give the
 * widgets under the pointer, the nearest becomes the hovered one, and an active widget, if there
 * is one, takes precedence over it as receiver. The registry carries the active widget and drop
 * target, while the hovered widget, drag rectangle and current kind live in one static state that
 * the query functions read. The steps of dispatch_mouse_event depend on each other, so their order
 * matters.
 */
#include "widgets/events/kvn_mouse_dispatch.h"

#include <algorithm>
#include <exception>

#include <wx/log.h>

#include "foundation/gl/kvn_gl_mouse.h"
#include "foundation/system/kvn_shell_state.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_screen_rects.h"
#include "widgets/kvn_widget.h"

namespace {

struct dispatch_state {
    kvn_wptr<kvn_widget> hovered;
    kvn_rect drag;
    int kind = kvn_mouse_kind::hover;
};

dispatch_state& state() {
    static dispatch_state value;
    return value;
}

// Only a kind 0 press restarts the rectangle; a right press leaves it alone. The corners are not
// sorted: a press at (10, 20) dragged to (50, 5) gives x1 10, y1 20, x2 50, y2 5.
void update_drag_rect(int kind, int x, int y) {
    kvn_rect& drag = state().drag;
    if (kind == kvn_mouse_kind::press) drag = kvn_rect(x, y, x, y);
    if (kind == kvn_mouse_kind::drag) {
        drag.x2 = static_cast<float>(x);
        drag.y2 = static_cast<float>(y);
    }
}

// While a widget holds the mouse, the widget under the pointer it may be
// dropped onto. A dragged object (kind first_dragged_object and above) is
// itself under the pointer, so the widget below it is meant unless an ImGui
// placeholder covers the spot.
kvn_wptr<kvn_widget> choose_drop_target(const kvn_wptr<kvn_widget>& active,
                                        const std::vector<kvn_wptr<kvn_widget>>& under) {
    const bool dragged_object = active->get_type_id() >= kvn_widget_kind::first_dragged_object;
    const bool placeholder = std::any_of(under.begin(), under.end(), [](const kvn_wptr<kvn_widget>& w) {
        return w && w->get_type_id() == kvn_widget_kind::imgui_placeholder;
    });
    // With a dragged object D above a widget W the list is D, W and the result is W. If D is alone
    // there is no target, and with a placeholder anywhere in the list the nearest entry is taken.
    kvn_wptr<kvn_widget> chosen;
    if (under.size() == 1) {
        if (!dragged_object) chosen = under[0];
    } else if (under.size() >= 2) {
        chosen = (!dragged_object || placeholder) ? under[0] : under[1];
    }
    // A widget is never its own drop target, so releasing the mouse over the widget that was
    // pressed counts as no drop.
    if (chosen == active) chosen = kvn_wptr<kvn_widget>();
    return chosen;
}

bool is_outside_canvas(int x, int y) {
    const kvn_rect canvas(0.0f, 0.0f, static_cast<float>(kvn_shell::canvas_width()),
                          static_cast<float>(kvn_shell::canvas_height()));
    return !canvas.contains(x, y);
}

// A press and a drag both make the receiver active, but only a press stores the value, so the
// value at press survives the whole drag. Kinds not listed, such as double click and right
// release, leave the active widget as it is.
void update_interaction(kvn_widgetregistry& registry, kvn_widget& receiver, int kind) {
    switch (kind) {
        case kvn_mouse_kind::press:
        case kvn_mouse_kind::right_press: receiver.store_value_at_press(); [[fallthrough]];
        case kvn_mouse_kind::drag:
            registry.last_pressed_widget = kvn_wptr<kvn_widget>(&receiver);
            registry.active_widget = registry.last_pressed_widget;
            break;
        case kvn_mouse_kind::hover:
        case kvn_mouse_kind::release:
        case kvn_mouse_kind::drag_outside: registry.active_widget = kvn_wptr<kvn_widget>(); break;
        default: break;
    }
}

}  // namespace

std::vector<std::uint32_t> find_widgets_at_point(int x, int y) {
    std::vector<std::uint32_t> ids;
    const kvn_widgetregistry* registry = kvn_app_context::current().registry();
    if (!registry) return ids;
    std::vector<t_screen_rect_entry> hits;
    for (const t_screen_rect_entry& entry : screen_rects()) {
        if (!entry.rect.contains(x, y)) continue;
        const kvn_wptr<kvn_widget> widget = registry->get_widget(static_cast<std::int32_t>(entry.id));
        if (widget && widget->hit_test(x, y)) hits.push_back(entry);
    }
    // Smaller depth is nearer. The sort is stable, so widgets of equal depth stay in the order
    // their rectangles were recorded: depths 0.5, 0.2, 0.5 come out as second, first, third.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const t_screen_rect_entry& a, const t_screen_rect_entry& b) { return a.depth < b.depth; });
    ids.reserve(hits.size());
    for (const t_screen_rect_entry& hit : hits) ids.push_back(hit.id);
    return ids;
}

std::vector<kvn_wptr<kvn_widget>> find_topmost_widgets_at(int x, int y) {
    std::vector<kvn_wptr<kvn_widget>> widgets;
    const kvn_widgetregistry* registry = kvn_app_context::current().registry();
    if (!registry) return widgets;
    for (const std::uint32_t id : find_widgets_at_point(x, y)) {
        widgets.push_back(registry->get_widget(static_cast<std::int32_t>(id)));
    }
    return widgets;
}

bool is_topmost_under_mouse(const kvn_widget& widget) {
    const auto [x, y] = get_mouse_position_gl();
    const std::vector<std::uint32_t> ids = find_widgets_at_point(x, y);
    return !ids.empty() && ids.front() == widget.get_id();
}

void track_hovered_widget(const kvn_wptr<kvn_widget>& widget) {
    kvn_wptr<kvn_widget>& hovered = state().hovered;
    if (hovered && hovered->is_other_widget(widget)) {
        // A copy, because hovered refers to the shared state, which a nested call from the handler
        // could change.
        const kvn_wptr<kvn_widget> leaving = hovered;
        try {
            // A failing leave handler is only logged, so the new widget is still remembered below.
            // Until then hovered_widget() answers the old one.
            leaving->handle_mouseevent(t_widget_mouse_event{0, 0, kvn_mouse_kind::leave, 0});
        } catch (const std::exception& e) {
            wxLogDebug("track_hovered_widget: leave event failed: %s", e.what());
        }
    }
    hovered = widget;
}

kvn_wptr<kvn_widget> hovered_widget() { return state().hovered; }

const kvn_rect& drag_rect() { return state().drag; }

int dispatched_mouse_kind() { return state().kind; }

void dispatch_mouse_event(int button, int kind) {
    kvn_widgetregistry* registry = kvn_app_context::current().registry();
    if (!registry) return;
    const auto [x, y] = get_mouse_position_clamped();
    update_drag_rect(kind, x, y);
    // Set before the hit tests, which may ask dispatched_mouse_kind(). It stays at drag even when
    // the kind delivered below becomes drag_outside.
    state().kind = kind;

    const std::vector<kvn_wptr<kvn_widget>> under = find_topmost_widgets_at(x, y);
    const kvn_wptr<kvn_widget> hovered = under.empty() ? kvn_wptr<kvn_widget>() : under.front();
    track_hovered_widget(hovered);

    kvn_wptr<kvn_widget> receiver = hovered;
    if (registry->active_widget) {
        // The active widget receives the event even when the pointer is over another widget.
        receiver = registry->active_widget;
        registry->drop_target = choose_drop_target(receiver, under);
    }
    if (!receiver) return;

    if (kind == kvn_mouse_kind::drag) {
        const auto [raw_x, raw_y] = get_mouse_position_gl();
        if (is_outside_canvas(raw_x, raw_y)) {
            receiver->set_active_flag(false);
            kind = kvn_mouse_kind::drag_outside;
        }
    }
    // Runs before delivery, so on a release the registry's active widget is already empty when the
    // handler is called.
    update_interaction(*registry, *receiver, kind);
    registry->deliver_mouse_event(receiver, t_widget_mouse_event{x, y, kind, button});
    // Cleared only after delivery, because the release branch of kvn_widget::handle_mouseevent
    // reads it.
    registry->drop_target = kvn_wptr<kvn_widget>();
}
