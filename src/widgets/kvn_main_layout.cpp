/*
 * Runs one layout pass of the main canvas: it places the panes, lets the registry update its
 * widgets, shows a drag in progress and records the frame's time. The panes come before the
 * registry's update, so that the update finds the boxes of this frame. The registry and the host
 * can each be absent; the steps that need them are then skipped, while the frame is still
 * recorded.
 */
#include "widgets/kvn_main_layout.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "foundation/config/kvn_config.h"
#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/gl/kvn_gl_mouse.h"
#include "foundation/system/kvn_shell_state.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/events/kvn_mouse_dispatch.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_frame_times.h"
#include "widgets/kvn_main_layout_host.h"
#include "widgets/kvn_screen_rects.h"
#include "widgets/kvn_widget.h"

namespace {

constexpr float status_field_height_px = 30.0f;  // times the DPI scale
constexpr float drag_threshold_px = 5.0f;
constexpr float right_panel_share = 0.5f;
constexpr int right_panel_group_index = -1;

// Uses the scale of the width for the height too, which keeps the aspect ratio: a canvas half as
// high as it is wide is half as many units high.
double canvas_units_high() {
    return kvn_shell::canvas_height() * layout_units_per_canvas_width / kvn_shell::canvas_width();
}

void lay_out_panes(kvn_main_layout_host& host) {
    const double width = layout_units_per_canvas_width;
    const double height = canvas_units_high();
    // A reference into the host's state. split_x is computed only after the splitter is drawn, so
    // a position changed by that call already applies to this frame's panes.
    float& split = host.splitter_position();
    host.draw_middle_splitter(
        layout_to_pixels_rect(kvn_rect(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height))), split);

    // Refills the right side whenever the host has no panels, not just at the first pass. Only the
    // master output is added with first set.
    if (host.right_panels_empty()) {
        bool first = true;
        for (const kvn_right_panel panel : {kvn_right_panel::master_output, kvn_right_panel::layer_manager,
                                            kvn_right_panel::file_browser, kvn_right_panel::track_manager}) {
            host.add_right_panel(panel, right_panel_group_index, right_panel_share, first);
            first = false;
        }
    }
    const auto split_x = static_cast<float>(width * split);
    host.draw_right_panels(
        layout_to_pixels_rect(kvn_rect(split_x, 0.0f, static_cast<float>(width), static_cast<float>(height))));

    // The field's 30 pixels, scaled for DPI and turned into layout units; a DPI scale of 2 gives
    // 60 pixels. The editor starts at twice this, which leaves a band of the same height between
    // the two.
    const auto d = static_cast<float>(status_field_height_px * get_dpi_scale() * layout_units_per_pixel());
    if (const kvn_wptr<kvn_widget> status = host.status_field()) {
        status->set_x2(split_x);
        status->set_y2(d);
    }
    if (const kvn_wptr<kvn_widget> editor = host.editor()) {
        editor->set_bbox(kvn_rect(0.0f, 2.0f * d, split_x, static_cast<float>(height)));
    }
}

// Kinds whose drag shows a preview of the widget and puts its value back. A kind that is neither
// here, nor wired, nor drag_previewed shows nothing while dragged.
bool is_press_dragged_kind(int kind) {
    switch (kind) {
        case kvn_widget_kind::button:
        case kvn_widget_kind::layer:
        case kvn_widget_kind::patch:
        case kvn_widget_kind::preload_clip:
        case kvn_widget_kind::layer_preview_button:
        case kvn_widget_kind::press_dragged_item:
        case kvn_widget_kind::playlist_cell: return true;
        default: return false;
    }
}

bool is_wired_kind(int kind) {
    return kind == kvn_widget_kind::slider || kind == kvn_widget_kind::map_facet ||
           kind == kvn_widget_kind::beat_circle;
}

// The diagonal of the drag rectangle, so the direction does not matter: 3 across and 4 down give
// 5, which is not yet past the threshold.
double drag_length() {
    const kvn_rect& drag = drag_rect();
    return std::hypot(drag.width(), drag.height());
}

// A line from the held control to the pointer shows what a Control-drag
// will connect it to.
void draw_wire_to_pointer(const kvn_widget& widget) {
    // ImGui counts y downwards, hence the flipped rectangle.
    const auto [cx, cy] = widget.get_screen_rect_flipped().center();
    const auto [px, py] = get_mouse_position();
    // The foreground list is drawn over ImGui's windows, so the line stays visible across the
    // panes.
    ImGui::GetForegroundDrawList()->AddLine(ImVec2(static_cast<float>(cx), static_cast<float>(cy)),
                                            ImVec2(static_cast<float>(px), static_cast<float>(py)),
                                            ImGui::GetColorU32(ImVec4(1.0f, 1.0f, 0.0f, 1.0f)), 1.0f);
}

void show_active_drag(kvn_widget& active) {
    const int kind = active.get_type_id();
    if (is_press_dragged_kind(kind)) {
        // The threshold guards the value as well as the preview: a click that slips by a few
        // pixels keeps the value it set. Past it, the reset repeats at each pass while the widget
        // stays active.
        if (active.is_draggable() && drag_length() > drag_threshold_px) {
            active.draw_drag_preview();
            // Dragging a button away does not change its value.
            active.setValue(static_cast<float>(active.get_value_at_press()));
        }
    } else if (is_wired_kind(kind)) {
        kvn_main_layout_host* host = main_layout_host();
        // Without a host there is no Control state to ask for, so no line is drawn.
        if (host && host->is_ctrl_down()) draw_wire_to_pointer(active);
    } else if (kind == kvn_widget_kind::drag_previewed) {
        active.draw_drag_preview();
    }
}

// Twice the configured rate covers about two seconds: 60 keeps 120 entries. A negative setting
// becomes 0 before the cast, which would otherwise wrap it to a huge count.
std::size_t frame_time_limit(kvn_config& config) {
    return static_cast<std::size_t>(std::max(config.get(kvn_settings::performance_framerate), 0)) * 2;
}

}  // namespace

void draw_main_layout(kvn_config& config) {
    kvn_widgetregistry* registry = kvn_app_context::current().registry();
    if (registry) reserve_screen_rects(registry->widget_count());
    if (kvn_main_layout_host* host = main_layout_host()) lay_out_panes(*host);
    if (registry) {
        registry->frame_update();
        // Read after the update, so a widget that became active or went away during it is taken
        // into account.
        if (const kvn_wptr<kvn_widget> active = registry->active_widget) show_active_drag(*active);
    }
    record_frame_time(kvn_shell::engine_time(), frame_time_limit(config));
}
