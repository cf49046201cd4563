// The layer's ImGui panel: the preview quad the views draw the picture
// with, the pivots' places, the controls, the delete button and the chain
// toggle.
#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "clips/kvn_clip.h"
#include "clips/layers/kvn_layer.h"
#include "clips/layers/kvn_layer_services.h"
#include "clips/layers/kvn_layer_track.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/report/kvn_translation.h"
#include "media/cache/kvn_cached_media.h"

namespace {

constexpr kvn_layer::preview_quad layer_unit_quad = {0, 0, 1, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1, 0, 0, 0};

// The layout box of the layer widget and the widths of its controls, in
// layout units.
constexpr float layer_box_extent = 10.0f;
constexpr float layer_wide_control = 10.0f;
constexpr float layer_half_control = 5.0f;
constexpr float layer_placement_control = 2.5f;

// A control row's height in the panel besides the vertical item spacing.
constexpr float layer_panel_row = 18.0f;
constexpr float layer_panel_rows = 10.0f;
// The Pixelwise fields go down to three, then two per row below this width.
constexpr float layer_field_minimum = 46.0f;

constexpr int layer_render_mode_id = 1226;
constexpr int layer_repeat_id = 1231;
constexpr int layer_scale_mode_id = 1236;

// The number of tiles that cover the frame for a picture of extent z
// (fractions of the frame): 4 x round(1 / z) + 1, halves away from zero.
float layer_tiles_for(float extent) { return 4.0f * std::round(1.0f / extent) + 1.0f; }

// Clamps without asking lo <= hi (a box turned inside out keeps lo).
float layer_clamp(float v, float lo, float hi) { return std::max(lo, std::min(v, hi)); }

wxString layer_choice_label(const char* caption, int number) {
    return translate(caption) + wxString::Format("##%d", number);
}

}  // namespace

kvn_layer::preview_quad kvn_layer::get_preview_quad() {
    preview_quad quad = layer_unit_quad;
    const kvn_clip* clip = clip_ref.target();
    if (!clip) return quad;
    kvn_cached_media* media = clip->get_media();
    const auto [render_w, render_h] = layer_services.render_size();
    const float mw = media ? static_cast<float>(media->get_width()) : 0.0f;
    const float mh = media ? static_cast<float>(media->get_height()) : 0.0f;
    const float rw = static_cast<float>(render_w);
    const float rh = static_cast<float>(render_h);
    // Nothing to measure the picture by: it fills the frame.
    if (!(mw > 0.0f && mh > 0.0f && rw > 0.0f && rh > 0.0f)) return quad;
    const float ra = rw / rh;
    const float a = ra / (mw / mh);

    const int mode = resolve_scale_mode();
    float sx = mw / rw;
    float sy = mh / rh;
    float ox = 0.5f;
    float oy = 0.5f;
    switch (mode) {
        case kvn_layer_scale_mode::fill: sx = sy = 1.0f; break;
        case kvn_layer_scale_mode::aspect:
            sx = a > 1.0f ? 1.0f / a : 1.0f;
            sy = a > 1.0f ? 1.0f : a;
            break;
        case kvn_layer_scale_mode::pixelwise:
            sx = static_cast<float>(SX.get_int_value()) / rw;
            sy = static_cast<float>(SY.get_int_value()) / rh;
            // An empty placement has no size to scale or tile.
            if (!(sx > 0.0f && sy > 0.0f)) return quad;
            ox = static_cast<float>(PX.get_int_value()) / rw + sx / 2.0f;
            oy = 1.0f - (static_cast<float>(PY.get_int_value()) / rh + sy / 2.0f);
            break;
        default: break;
    }
    const float tx = static_cast<float>(2.0 * TranslationX.get_value() - 1.0);
    const float ty = static_cast<float>(2.0 * TranslationY.get_value() - 1.0);
    const float cx = ox - tx;
    const float cy = oy + ty;

    const float j = kvn_layer_aspect_factor(ScaleXY.get_value());
    const float s = kvn_layer_scale_factor(Scale.get_value());
    const float w = s * j * sx;
    const float h = static_cast<float>(s / j) * sy;

    const int repeat = Tiling.get_selection();
    const float nx = repeat == 1 || repeat == 3 ? layer_tiles_for(w) : 1.0f;
    const float ny = repeat == 2 || repeat == 3 ? layer_tiles_for(h) : 1.0f;
    const float half_w = w * nx / 2.0f;
    const float half_h = h * ny / 2.0f;

    const float angle = static_cast<float>(360.0 * Rotation.get_value() - 180.0) * 0.017453292f;
    const float c = std::cos(angle);
    const float sn = std::sin(angle);
    const float corners[4][2] = {{-half_w, -half_h}, {half_w, -half_h}, {half_w, half_h}, {-half_w, half_h}};
    const float texcoords[4][2] = {{0.0f, ny}, {nx, ny}, {nx, 0.0f}, {0.0f, 0.0f}};
    for (std::size_t i = 0; i < 4; ++i) {
        const float x = corners[i][0];
        const float y = corners[i][1];
        // x counts in frame heights while turning, so right angles stay right.
        quad[2 * i] = cx + (ra * x * c - y * sn) / ra;
        quad[2 * i + 1] = cy + (y * c + ra * x * sn);
        quad[8 + 2 * i] = texcoords[i][0];
        quad[8 + 2 * i + 1] = texcoords[i][1];
    }
    return quad;
}

void kvn_layer::apply_layout() {
    set_x2(bbox.x1 + layer_box_extent);
    set_y2(bbox.y1 + layer_box_extent);
    for (kvn_slider_ext* slider : slider_list) slider->set_x2(slider->get_bbox().x1 + layer_wide_control);
    reset_button.set_x2(reset_button.get_bbox().x1 + layer_wide_control);
    Mode.set_x2(Mode.get_bbox().x1 + layer_wide_control);
    Tiling.set_x2(Tiling.get_bbox().x1 + layer_half_control);
    AspectMode.set_x2(AspectMode.get_bbox().x1 + layer_half_control);
    for (kvn_intcontrol* field : placement_list) field->set_x2(field->get_bbox().x1 + layer_placement_control);
    sync_pivots();
}

void kvn_layer::sync_pivots() {
    const float half = static_cast<float>(kvn_layer_scale_factor(Scale.get_value()) * 0.5);
    const float hx = 0.5f - static_cast<float>(2.0 * TranslationX.get_value() - 1.0);
    const float hy = 0.5f - static_cast<float>(2.0 * TranslationY.get_value() - 1.0);
    const float width = bbox.x2 - bbox.x1;
    const float height = bbox.y2 - bbox.y1;
    Pivot_l.set_x(layer_clamp(width * (hx - half), bbox.x1, bbox.x2));
    Pivot_r.set_x(layer_clamp(width * (hx + half), bbox.x1, bbox.x2));
    const float y = layer_clamp(height * (hy + half), bbox.y1 + 0.5f, bbox.y2 - 0.5f);
    Pivot_l.set_y(y);
    Pivot_r.set_y(y);
}

bool kvn_layer::draw_panel(bool for_preload) {
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    const bool two_columns =
        avail.y < (style.ItemSpacing.y + layer_panel_row) * layer_panel_rows + style.WindowPadding.y;
    if (two_columns) ImGui::Columns(2, "LayerWidgets", false);
    // ImGui reads an item width of 0 as its default: at least one pixel.
    const float item_width = std::max(1.0f, avail.x * (two_columns ? 0.25f : 0.5f));
    ImGui::PushItemWidth(item_width);

    bool changed = false;
    if (!for_preload && !layer_services.config().get(kvn_settings::windows_misc_layer_affect_preload)) {
        changed |= copy_to_preload_button.draw_imgui("button_copy_to_preload", {-1.0, -1.0});
    }
    for (kvn_slider_ext* slider : slider_list) changed |= slider->draw_imgui("slider");
    if (two_columns) ImGui::NextColumn();
    changed |= Mode.draw_imgui(layer_choice_label("Render Mode", layer_render_mode_id));
    changed |= Tiling.draw_imgui(layer_choice_label("Repeat", layer_repeat_id));
    changed |= AspectMode.draw_imgui(layer_choice_label("Scale Mode", layer_scale_mode_id));
    changed |= draw_placement_fields(item_width);
    changed |= reset_button.draw_imgui("button_reset", {item_width, 0.0});
    ImGui::PopItemWidth();
    if (two_columns) ImGui::Columns(1);
    return changed;
}

bool kvn_layer::draw_placement_fields(float item_width) {
    const ImGuiStyle& style = ImGui::GetStyle();
    const float spacing = style.ItemSpacing.x * 0.5f;
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(spacing, style.ItemSpacing.y));
    const float room = item_width - 3.0f * spacing;
    float field = room / 4.0f;
    if (field < layer_field_minimum) field = room / 3.0f;
    if (field < layer_field_minimum) field = room / 2.0f;
    field = std::max(1.0f, field);
    bool changed = false;
    // Presets fill the fields themselves and hide them.
    if (AspectMode.get_selection() == kvn_layer_scale_mode::pixelwise) {
        for (std::size_t i = 0; i < placement_list.size(); ++i) {
            if (i > 0) ImGui::SameLine();
            ImGui::PushID(static_cast<int>(i));
            ImGui::SetNextItemWidth(field);
            changed |= placement_list[i]->draw_imgui();
            ImGui::PopID();
        }
    }
    ImGui::PopStyleVar();
    return changed;
}

bool kvn_layer::draw_delete_button(std::pair<double, double> size) {
    const bool clicked = delete_button.draw_imgui("delete layer", size);
    // With a clip the button's notification has started the fade already.
    if (clicked && !clip_ref) fade_out_and_remove();
    return clicked;
}

bool kvn_layer::draw_chain_toggle(const wxString& label, std::pair<double, double> size) {
    const bool changed = Chain.draw_imgui_image(label, size);
    if (changed) {
        if (kvn_layer_track* track = track_ref.target()) track->relink_transform_sets();
    }
    return changed;
}
