// The clip as a pivot in the Live Editor's OpenGL drawing: its mouse
// handling (raise on press, shrink outside the editor's central area,
// drops onto layers and the status field), its drop decision and its
// outline and overlay controls.
#include "clips/kvn_clip.h"
#include "clips/kvn_clip_services.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_state.h"
#include "widgetkinds/buttons/kvn_addbutton.h"
#include "widgetkinds/buttons/kvn_deletebutton.h"
#include "widgetkinds/kvn_panel.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/events/kvn_mouse_dispatch.h"
#include "widgets/kvn_textbutton.h"
#include "widgets/kvn_widget_kind.h"

namespace {

// A clip left outside the editor's central area shrinks to this scale.
constexpr float clip_pivot_small_scale = 0.3f;
// The central area: the editor's rectangle less this fraction of its
// width on every side.
constexpr float clip_pivot_central_inset = 0.2f;
// The layer manager's kind; the track manager places at this layer index
// into the first free slot of the active track.
constexpr int clip_pivot_layer_manager_kind = 6;
constexpr std::int32_t clip_pivot_first_free_layer = -33;
// The overlay controls sit along the top edge at this scale.
constexpr float clip_pivot_overlay_scale = 0.625f;

const kvn_color clip_pivot_drag_start_outline{0.75f, 0.75f, 0.75f, 1.0f};
const kvn_color clip_pivot_fill{0.25f, 0.25f, 0.25f, 1.0f};
const kvn_color clip_pivot_button{0.45f, 0.45f, 0.45f, 1.0f};
const kvn_color clip_pivot_outline{0.8f, 0.8f, 0.8f, 0.8f};
const kvn_color clip_pivot_selected_outline{0.6f, 0.0f, 0.0f, 1.0f};
const kvn_color clip_pivot_highlight{1.0f, 0.6f, 0.0f, 1.0f};

// The widget under the pointer while a widget holds the mouse.
kvn_wptr<kvn_widget> clip_pivot_widget_under_mouse(const kvn_widgetregistry* registry) {
    return registry ? registry->drop_target : kvn_wptr<kvn_widget>();
}

}  // namespace

const kvn_color& kvn_clip::live_highlight_color() { return clip_pivot_highlight; }

void kvn_clip::handle_mouseevent(const t_widget_mouse_event& event) {
    kvn_pivot::handle_mouseevent(event);
    switch (event.kind) {
        case kvn_mouse_kind::press:
            press_scale = scale;
            services.raise_live_clip(kvn_wptr<kvn_clip>(this));
            break;
        case kvn_mouse_kind::release: {
            kvn_rect central = services.live_editor_screen_rect();
            central.inset(clip_pivot_central_inset * central.width());
            if (central.contains(event.x, event.y)) {
                scale = 1.0f;
            } else {
                const bool was_small = scale == clip_pivot_small_scale;
                scale = clip_pivot_small_scale;
                if (!was_small) recentre_press();
            }
            accept_drop(clip_pivot_widget_under_mouse(services.registry()), 0);
            break;
        }
        case kvn_mouse_kind::drag_outside:
            set_position_d(drag_start);
            scale = press_scale;
            break;
        case kvn_mouse_kind::drag: {
            const kvn_wptr<kvn_widget> over = clip_pivot_widget_under_mouse(services.registry());
            if (over && over->get_type_id() == kvn_widget_kind::status_field && layer_users.empty())
                services.remove_live_clip(kvn_wptr<kvn_clip>(this));
            break;
        }
        default: break;
    }
}

bool kvn_clip::accept_drop(const kvn_wptr<kvn_widget>& widget, std::int32_t layer_index) {
    if (!widget || widget.target() == static_cast<kvn_widget*>(this)) return false;
    const int kind = widget->get_type_id();
    if (kind == kvn_widget_kind::status_field || kind == kvn_widget_kind::editor) return true;
    if (kind == clip_pivot_layer_manager_kind || kind == kvn_widget_kind::layer)
        services.place_on_active_track(kvn_wptr<kvn_clip>(this),
                                       layer_index == 0 ? clip_pivot_first_free_layer : layer_index);
    set_position_d(drag_start);
    scale = press_scale;
    return true;
}

void kvn_clip::draw() {
    matrix_mode_modelview();
    push_matrix();
    translate_matrix(static_cast<float>(drag_start.first), static_cast<float>(drag_start.second), 0.0f);
    scale_matrix(press_scale, press_scale, 1.0f);
    set_color(clip_pivot_drag_start_outline);
    kvn_widget::draw_outline();
    pop_matrix();
    set_color(is_active() ? clip_pivot_highlight : clip_pivot_fill);
    draw_transformed(true);
}

void kvn_clip::draw_outline() {
    matrix_mode_modelview();
    push_matrix();
    apply_transform();
    if (is_in_selected_layer())
        set_color(clip_pivot_selected_outline);
    else if (scale == clip_pivot_small_scale)
        set_color(clip_pivot_highlight);
    else
        set_color(clip_pivot_outline);
    kvn_rect box = bbox;
    // The settings panel lies to the right of the clip.
    if (panel) box.x2 += panel->get_width();
    box.draw_outline();
    pop_matrix();
}

void kvn_clip::draw_overlay_controls() {
    matrix_mode_modelview();
    push_matrix();
    apply_transform();
    translate_matrix(0.0f, bbox.y2 - clip_pivot_overlay_scale, 0.0f);
    scale_matrix(clip_pivot_overlay_scale, clip_pivot_overlay_scale, 1.0f);
    if (label_button) {
        label_button->draw();
        translate_matrix(label_button->get_width(), 0.0f, 0.0f);
    }
    if (delete_button) {
        delete_button->set_enabled(layer_users.empty());
        set_color(clip_pivot_button);
        delete_button->draw();
        translate_matrix(delete_button->get_width(), 0.0f, 0.0f);
    }
    if (add_button) {
        set_color(clip_pivot_button);
        add_button->draw();
    }
    pop_matrix();
}
