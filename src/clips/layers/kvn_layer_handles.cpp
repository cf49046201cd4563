// The layer's picture in the output frame: the ImGui view with its two
// scale handles and the drag that moves the picture, and the layer as a
// toolkit widget (drawing, dragging, dropping on the status field).
#include <GL/glew.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <span>
#include <string>

#include "clips/kvn_clip.h"
#include "clips/layers/kvn_layer.h"
#include "clips/layers/kvn_layer_services.h"
#include "clips/layers/kvn_layer_track.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/gldraw/kvn_textured_quad.h"
#include "imgui/items/kvn_imgui_image_fitted.h"
#include "media/cache/kvn_cached_media.h"
#include "media/textures/kvn_texture_pool.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/events/kvn_modifier_keys.h"
#include "widgets/kvn_widget_kind.h"

namespace {

const ImVec4 layer_view_margin(0.25f, 0.25f, 0.25f, 0.8f);
const ImVec4 layer_view_background(0.25f, 0.25f, 0.25f, 1.0f);
const kvn_color layer_outline_color{0.25f, 0.25f, 0.25f, 1.0f};
const kvn_color layer_pivot_color{1.0f, 0.631f, 0.0f, 1.0f};
// The handles in pixels in the view, and in the toolkit drawing.
constexpr double layer_view_handle_px = 10.0;
constexpr double layer_toolkit_handle_px = 9.0;
// The pivots' range in the view: the layer widget's box.
constexpr double layer_view_range = 10.0;
// Each toolkit pass lies this much nearer along z than the one before.
constexpr float layer_pass_depth = 0.0001f;

// The pointer is over the view's window, one of its children or one of the
// handles' own windows, and no pop-up is open.
bool layer_view_takes_pointer(const wxString& prefix) {
    if (ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel)) return false;
    if (ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows)) return true;
    const ImGuiWindow* hovered = ImGui::GetCurrentContext()->HoveredWindow;
    return hovered && std::string(hovered->Name).rfind(prefix.utf8_string() + "imgui_pivot_", 0) == 0;
}

// Where the output frame shows in the view: the room left in the current
// window from the cursor on, and the frame of the render size's shape fitted
// and centred in it. valid is false when there is no room or no frame.
struct layer_view_area {
    ImVec2 origin;
    ImVec2 avail;
    ImVec2 offset;
    ImVec2 frame;
    bool valid = false;

    ImVec2 frame_origin() const { return {origin.x + offset.x, origin.y + offset.y}; }
};

layer_view_area layer_view_area_of(float rw, float rh) {
    layer_view_area area;
    area.origin = ImGui::GetCursorScreenPos();
    area.avail = ImGui::GetContentRegionAvail();
    if (!(rw > 0.0f && rh > 0.0f && area.avail.x >= 1.0f && area.avail.y >= 1.0f)) return area;
    const float k = rw / rh > area.avail.x / area.avail.y ? rw / area.avail.x : rh / area.avail.y;
    area.frame = ImVec2(rw / k, rh / k);
    area.offset = ImVec2((area.avail.x - area.frame.x) * 0.5f, (area.avail.y - area.frame.y) * 0.5f);
    area.valid = true;
    return area;
}

void layer_fill_band(ImDrawList& list, ImVec2 from, ImVec2 to) {
    if (!(to.x > from.x && to.y > from.y)) return;
    list.AddRectFilled(from, to, ImGui::GetColorU32(layer_view_margin));
    list.AddRect(from, to, ImGui::GetColorU32(ImGuiCol_Border), 0.0f, 0, 1.0f);
}

}  // namespace

bool kvn_layer::handle_dragged() const { return Pivot_r.is_imgui_dragging() || Pivot_l.is_imgui_dragging(); }

GLuint kvn_layer::shown_texture() const {
    const kvn_clip* clip = clip_ref.target();
    kvn_cached_media* media = clip ? clip->get_media() : nullptr;
    if (!media) return 0;
    const GLuint texture = clip->get_output_texture();
    if (texture == 0 || texture == blacktex()) return 0;
    unsigned placeholder = 0;
    media->get_placeholder_texture(placeholder);
    return texture == placeholder ? 0 : texture;
}

bool kvn_layer::draw_pivot_handles(const wxString& label_prefix) {
    if (ImGui::IsWindowCollapsed()) return false;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(0.0f, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);

    // Between drags the handles show the values (a slider may have moved
    // them).
    if (!handle_dragged()) sync_pivots();
    const bool react = handle_dragged() || layer_view_takes_pointer(label_prefix);
    Pivot_r.drag_locked = !react;
    Pivot_l.drag_locked = !react;
    // The handles sit on the picture's corners: their range spans the output
    // frame as the view shows it, not the whole window.
    const auto [render_w, render_h] = layer_services.render_size();
    const layer_view_area area = layer_view_area_of(static_cast<float>(render_w), static_cast<float>(render_h));
    const ImVec2 corner = area.valid ? area.frame_origin() : area.origin;
    const ImVec2 size = area.valid ? area.frame : area.avail;
    const auto draw_handle = [&](kvn_pivot& pivot, const char* name) {
        return pivot.draw_in_area(label_prefix + name, true, layer_view_handle_px, layer_view_range,
                                  {corner.x, corner.y}, {size.x, size.y});
    };
    kvn_pivot* moved = nullptr;
    if (draw_handle(Pivot_r, "imgui_pivot_rt")) moved = &Pivot_r;
    if (draw_handle(Pivot_l, "imgui_pivot_lt") && !moved) moved = &Pivot_l;
    if (moved && react) scale_from_pivot(*moved);
    // A finished drag leaves the pivot selection, whose members are held
    // inside 0..1 every frame: the layer's pivots live in its 10 x 10 box.
    if (!handle_dragged()) {
        for (kvn_pivot* pivot : {&Pivot_r, &Pivot_l}) {
            if (kvn_pivot::is_selected(pivot)) kvn_pivot::set_selected(pivot, false);
        }
    }
    if (moved || !handle_dragged()) sync_pivots();
    if (shown_texture() != 0) draw_view_picture(get_preview_quad());

    ImGui::PopStyleVar(3);
    return false;
}

void kvn_layer::draw_view_picture(const kvn_layer::preview_quad& quad) {
    const auto [render_w, render_h] = layer_services.render_size();
    const layer_view_area area = layer_view_area_of(static_cast<float>(render_w), static_cast<float>(render_h));
    // No room or no frame: nothing to fit, nothing to drag.
    if (!area.valid) return;
    const ImVec2 avail = area.avail;
    const ImVec2 frame = area.frame;
    const ImVec2 origin = area.origin;
    const ImVec2 offset = area.offset;

    bind_texture();
    std::array<ImVec2, 8> corners{};
    for (std::size_t i = 0; i < corners.size(); ++i) corners[i] = ImVec2(quad[2 * i], quad[2 * i + 1]);
    // The picture's own item is known by its texture, which a playing clip
    // changes from frame to frame: the drag belongs to a button of a fixed
    // id under it, submitted first so that it takes the pointer.
    const ImVec2 frame_origin = area.frame_origin();
    ImGui::SetCursorScreenPos(frame_origin);
    ImGui::InvisibleButton("##layer_view_picture", frame);
    drag_picture(frame.x, frame.y);
    ImGui::SetCursorScreenPos(frame_origin);
    kvn_imgui_image_fitted(shown_texture(), frame, std::span<ImVec2, 8>(corners), 0, layer_view_background);

    ImDrawList& list = *ImGui::GetWindowDrawList();
    const ImVec2 end(origin.x + avail.x, origin.y + avail.y);
    if (offset.y > 0.0f) {
        layer_fill_band(list, origin, ImVec2(end.x, origin.y + offset.y));
        layer_fill_band(list, ImVec2(origin.x, end.y - offset.y), end);
    } else {
        layer_fill_band(list, origin, ImVec2(origin.x + offset.x, end.y));
        layer_fill_band(list, ImVec2(end.x - offset.x, origin.y), end);
    }
}

void kvn_layer::drag_picture(float frame_w, float frame_h) {
    if (!ImGui::IsItemActive()) return;
    if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
        apply_default_settings();
        return;
    }
    if (!ImGui::IsMouseDragging(ImGuiMouseButton_Left, 0.0f)) return;
    const ImVec2 delta = ImGui::GetMouseDragDelta(ImGuiMouseButton_Left, 0.0f);
    if (delta.x == 0.0f && delta.y == 0.0f) {
        drag_start = {0.0, 0.0, TranslationX.get_value(), TranslationY.get_value()};
        return;
    }
    TranslationX.setValue(static_cast<float>(std::clamp(drag_start[2] - 0.5 * delta.x / frame_w, 0.0, 1.0)));
    TranslationY.setValue(static_cast<float>(std::clamp(drag_start[3] + 0.5 * delta.y / frame_h, 0.0, 1.0)));
    sync_pivots();
}

// ---- the toolkit widget --------------------------------------------------------

void kvn_layer::draw() {
    if (Mode.get_selection() != shown_layer_mode) {
        shown_layer_mode = Mode.get_selection();
        mark_track_changed();
    }
    float depth = 0.0f;
    const auto nearer = [&depth] {
        translate_matrix(0.0f, 0.0f, layer_pass_depth);
        depth += layer_pass_depth;
    };
    matrix_mode_modelview();
    if (shown_texture() != 0) {
        nearer();
        push_matrix();
        matrix_mode_texture();
        push_matrix();
        bind_texture();
        load_matrix(get_texture_matrix());
        matrix_mode_modelview();
        const auto [rw, rh] = layer_services.render_size();
        draw_texture_with_overlay(shown_texture(), rw, rh, get_screen_rect(), false, {});
        matrix_mode_texture();
        pop_matrix();
        matrix_mode_modelview();
        pop_matrix();
    }
    nearer();
    kvn_widget::draw();
    nearer();
    set_color(layer_outline_color);
    draw_outline();
    nearer();
    for (kvn_pivot* pivot : {&Pivot_r, &Pivot_l}) {
        set_color(layer_pivot_color);
        pivot->draw_handle(layer_toolkit_handle_px, layer_toolkit_handle_px, false);
    }
    translate_matrix(0.0f, 0.0f, -depth);
}

void kvn_layer::handle_mouseevent(const t_widget_mouse_event& event) {
    kvn_widget::handle_mouseevent(event);
    const kvn_rect& screen = get_screen_rect();
    const double sw = screen.x2 - screen.x1;
    const double sh = screen.y2 - screen.y1;
    switch (event.kind) {
        case t_widget_mouse_event::kind_press:
            drag_start = {static_cast<double>(event.x), static_cast<double>(event.y), TranslationX.get_value(),
                          TranslationY.get_value()};
            break;
        case layer_mouse_move:
            // A widget not drawn yet has no rectangle to measure the drag by.
            if (!(sw > 0.0 && sh > 0.0)) break;
            TranslationX.setValue(
                static_cast<float>(std::clamp(drag_start[2] - (event.x - drag_start[0]) / sw * 0.5, 0.0, 1.0)));
            TranslationY.setValue(
                static_cast<float>(std::clamp(drag_start[3] - (event.y - drag_start[1]) / sh * 0.5, 0.0, 1.0)));
            sync_pivots();
            break;
        case t_widget_mouse_event::kind_release:
            if (const kvn_widgetregistry* registry = layer_services.registry()) accept_drop(registry->drop_target);
            break;
        case layer_mouse_toggle: apply_default_settings(); break;
        default: break;
    }
}

bool kvn_layer::accept_drop(const kvn_wptr<kvn_widget>& widget) {
    if (!widget || widget.target() == static_cast<kvn_widget*>(this)) return false;
    if (widget->get_type_id() != kvn_widget_kind::status_field) return false;
    if (kvn_is_ctrl_down()) {
        if (kvn_layer_track* active = layer_services.active_track().target()) {
            active->release_all_layers();
            active->mark_changed();
        }
        return true;
    }
    // A layer played from a preload stays.
    if (!preload_ref) release_from_track();
    return false;
}
