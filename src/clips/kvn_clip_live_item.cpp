// The clip's card in the Live Editor: one ImGui child window per clip with
// a frame, the clip's picture, a header (label, "-", "+", the settings
// panel's arrow), the transport row and, when expanded, the settings panel
// to its right. Pressing the card raises it, dragging its picture moves it
// over the canvas, a double click centres the view on it and with Shift
// held the picture is a drag source and drop target of widgets.
#include <GL/glew.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "clips/kvn_clip.h"
#include "clips/kvn_clip_playbutton.h"
#include "clips/kvn_clip_services.h"
#include "clips/layers/kvn_layer.h"
#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/text/kvn_icon_glyphs.h"
#include "imgui/items/kvn_imgui_image_fitted.h"
#include "media/cache/kvn_cached_media.h"
#include "media/textures/kvn_texture_pool.h"
#include "widgets/events/kvn_modifier_keys.h"
#include "widgets/kvn_textbutton.h"

namespace {

// Pixel sizes at DPI scale 1 and zoom 1.
constexpr float live_card_unit_px = 300.0f;
constexpr float live_card_transport_px = 110.0f;
// The picture fills 90 % of its box along its tighter side.
constexpr float live_card_picture_fraction = 0.9f;
constexpr float live_card_drag_preview_width = 60.0f;
constexpr float live_card_drag_preview_height = 40.0f;
// The header's label leaves room for the buttons and the arrow.
constexpr float live_card_label_room = 3.5f;
// The track manager's "first free slot" and the layer's configured fade-in.
constexpr std::int32_t live_card_first_free_layer = -33;
constexpr std::int32_t live_card_default_fadein = -33;

constexpr ImGuiWindowFlags live_card_flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                             ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse;
const ImVec4 live_card_fill{0.25f, 0.25f, 0.25f, 1.0f};
const ImVec4 live_card_selected_outline{0.6f, 0.0f, 0.0f, 1.0f};
const ImVec4 live_card_transparent{0.0f, 0.0f, 0.0f, 0.0f};
const ImVec4 live_card_preview_background{0.2f, 0.2f, 0.2f, 0.76f};

ImVec2 live_card_offset(const ImVec2& point, float dx, float dy) { return {point.x + dx, point.y + dy}; }

// A side of a box to draw into: a size that is no number or not positive
// is no size.
float live_card_box_side(float side) { return std::isfinite(side) && side > 0.0f ? side : 0.0f; }

// A child window's side: ImGui takes 0 and less as "the rest of the
// window", so a card too small for a part still gets a part of one pixel.
float live_card_child_side(float side) { return std::isfinite(side) && side >= 1.0f ? side : 1.0f; }

// An icon of the icon font (below U+10000) followed by "##" and the suffix.
std::string live_card_icon_label(char32_t glyph, const std::string& suffix) {
    std::string label;
    label += static_cast<char>(0xE0 | ((glyph >> 12) & 0x0F));
    label += static_cast<char>(0x80 | ((glyph >> 6) & 0x3F));
    label += static_cast<char>(0x80 | (glyph & 0x3F));
    return label + "##" + suffix;
}

// The card's parts draw their text at the card's zoom.
void live_card_scale_font(float zoom_x) { ImGui::SetWindowFontScale(ImGui::GetIO().FontGlobalScale * zoom_x); }
void live_card_restore_font() { ImGui::SetWindowFontScale(ImGui::GetIO().FontGlobalScale); }

// An image of nothing: the black texture on a quad of no extent, over the
// preview background.
void live_card_empty_image(const ImVec2& size) {
    std::array<ImVec2, 8> quad{};
    kvn_imgui_image_fitted(blacktex(), size, quad, 0, live_card_preview_background);
}

// ImGui's active item lies in the current window or in one of its children.
bool live_card_window_holds_active_item() {
    const ImGuiContext& context = *ImGui::GetCurrentContext();
    return context.ActiveId != 0 && context.ActiveIdWindow &&
           ImGui::IsWindowChildOf(context.ActiveIdWindow, ImGui::GetCurrentWindow(), false);
}

}  // namespace

float kvn_clip::live_card_unit() { return live_card_unit_px * get_dpi_scale(); }

void kvn_clip::draw_live_editor_item(float zoom_x, float zoom_y, float origin_x, float origin_y) {
    if (!std::isfinite(zoom_x) || !std::isfinite(zoom_y) || zoom_x <= 0.0f || zoom_y <= 0.0f) return;
    const std::string suffix = std::to_string(get_id());
    create_panel_widgets();
    const float unit = live_card_unit();
    const float width = unit * zoom_x;
    const float height = unit * zoom_y;
    const float outer_width = panel_expanded ? 2.0f * width : width;
    const float transport_height = live_card_transport_px * get_dpi_scale() * zoom_x;
    const float header_height = ImGui::GetFrameHeight();

    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 padding = style.WindowPadding;
    const ImVec2 spacing = style.ItemSpacing;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, 0.0f));
    ImGui::PushStyleColor(ImGuiCol_ChildBg, live_card_transparent);

    ImGui::SetCursorPos(ImVec2(zoom_x * canvas_position.first + origin_x, zoom_y * canvas_position.second + origin_y));
    const ImVec2 corner = ImGui::GetCursorScreenPos();
    if (!live_card_held && !ImGui::IsRectVisible(corner, live_card_offset(corner, outer_width, height))) {
        // Out of sight and not held: nothing of the card can be seen or
        // touched; only its picture is kept current.
        if (layer_users.empty()) render_effects();
        ImGui::PopStyleVar(2);
        ImGui::PopStyleColor();
        return;
    }
    ImGui::BeginChild((suffix + "main").c_str(), ImVec2(outer_width, height), true, live_card_flags);
    draw_live_card_frame(outer_width, height);
    // No layer renders the clip: the card keeps its picture current itself.
    if (layer_users.empty()) render_effects();
    const bool preview_active = draw_live_card_preview(suffix, width - 4.0f, height - transport_height - 2.0f, zoom_x);
    draw_live_card_header(suffix, width, header_height, zoom_x);

    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, padding);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, spacing);
    draw_live_card_child(suffix, 0.0f, height - transport_height, width, transport_height, zoom_x, false);
    if (panel_expanded) draw_live_card_child(suffix, width, 0.0f, width, height, zoom_x, true);
    ImGui::PopStyleVar(2);

    raise_when_pressed();
    if (preview_active) move_with_drag(zoom_x, zoom_y);
    // A card that holds ImGui's active item is drawn even out of sight, so
    // its press or drag goes on.
    live_card_held = live_card_window_holds_active_item();
    ImGui::EndChild();
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor();
}

void kvn_clip::draw_live_card_frame(float outer_width, float height) {
    const ImVec2 first = live_card_offset(ImGui::GetWindowPos(), 1.0f, 1.0f);
    const ImVec2 last = live_card_offset(first, outer_width - 2.0f, height - 2.0f);
    ImDrawList* list = ImGui::GetWindowDrawList();
    list->AddRectFilled(first, last, ImGui::GetColorU32(live_card_fill), 2.0f);
    const ImU32 outline =
        is_in_selected_layer() ? ImGui::GetColorU32(live_card_selected_outline) : ImGui::GetColorU32(ImGuiCol_Border);
    list->AddRect(first, last, outline, 0.0f, 0, 2.0f);
}

bool kvn_clip::draw_live_card_preview(const std::string& suffix, float width, float height, float zoom_x) {
    const ImVec2 inside = live_card_offset(ImGui::GetWindowPos(), 2.0f, 2.0f);
    ImGui::SetCursorScreenPos(inside);
    ImGui::BeginChild((suffix + "video_preview").c_str(),
                      ImVec2(live_card_child_side(width), live_card_child_side(height)), true, live_card_flags);
    ImGui::SetCursorScreenPos(inside);
    live_card_scale_font(zoom_x);
    const ImVec2 available = ImGui::GetContentRegionAvail();
    // Reading the Shift key may ask the display server: only a card under
    // the pointer, or one whose picture is being dragged away, asks.
    const bool may_drag = ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem) ||
                          ImGui::GetActiveID() == ImGui::GetID("##liveclip_dragable");
    if (may_drag && available.x > 0.0f && available.y > 0.0f && kvn_is_shift_down()) {
        // The invisible button takes the press: the picture under it stays
        // inactive, so the card does not move while it is dragged away.
        ImGui::InvisibleButton("##liveclip_dragable", available);
        imgui_drag_drop(
            [this] { draw_preview_image(live_card_drag_preview_width, live_card_drag_preview_height, false); }, 0,
            false);
        ImGui::SetCursorScreenPos(inside);
    }
    draw_preview_image(available.x, available.y, false);
    const bool active = ImGui::IsItemActive();
    live_card_restore_font();
    ImGui::EndChild();
    return active;
}

void kvn_clip::draw_live_card_header(const std::string& suffix, float width, float header_height, float zoom_x) {
    ImGui::SetCursorScreenPos(live_card_offset(ImGui::GetWindowPos(), 2.0f, 2.0f));
    if (ImGui::BeginChild((suffix + "header").c_str(), ImVec2(width, live_card_child_side(header_height)), false,
                          ImGuiWindowFlags_NoScrollbar)) {
        live_card_scale_font(zoom_x);
        if (label_button) {
            // The label reads as text: no frame, no clicks.
            ImGui::PushItemFlag(ImGuiItemFlags_Disabled, true);
            ImGui::PushStyleColor(ImGuiCol_Button, live_card_transparent);
            ImGui::PushStyleColor(ImGuiCol_Border, live_card_transparent);
            label_button->draw_imgui(wxString::FromUTF8(suffix.c_str()),
                                     {static_cast<double>(width - live_card_label_room * header_height), 0.0});
            ImGui::PopStyleColor(2);
            ImGui::PopItemFlag();
            ImGui::SameLine();
        }
        const ImVec2 button_size(header_height, header_height);
        if (ImGui::Button(live_card_icon_label(kvn_icon_glyph::minus_square, suffix).c_str(), button_size))
            fade_out_layers();
        ImGui::SameLine();
        if (ImGui::Button(live_card_icon_label(kvn_icon_glyph::plus_square, suffix).c_str(), button_size))
            play_on_new_layer();
        ImGui::SameLine();
        panel_expanded = ImGui::CollapsingHeader("##Popups & Modal windows", 0);
        live_card_restore_font();
    }
    ImGui::EndChild();
}

void kvn_clip::draw_live_card_child(const std::string& suffix, float x, float y, float width, float height,
                                    float zoom_x, bool fx_panel) {
    const ImVec2 place = live_card_offset(ImGui::GetWindowPos(), x, y);
    ImGui::SetCursorScreenPos(place);
    ImGui::BeginChild((suffix + (fx_panel ? "fx_panel" : "video_widgets")).c_str(),
                      ImVec2(live_card_child_side(width), live_card_child_side(height)), true, live_card_flags);
    const ImVec2 padding = ImGui::GetStyle().WindowPadding;
    ImGui::SetCursorScreenPos(live_card_offset(place, padding.x, padding.y));
    live_card_scale_font(zoom_x);
    if (fx_panel)
        draw_fx_panel(suffix);
    else
        draw_transport(suffix);
    live_card_restore_font();
    ImGui::EndChild();
}

void kvn_clip::raise_when_pressed() {
    const kvn_wptr<kvn_clip> top = services.top_live_clip();
    if (!top || top.target() == this || !ImGui::IsMouseDown(ImGuiMouseButton_Left)) return;
    // A press on the card's own picture holds ImGui's active item: the card
    // counts as hovered then, but not while an item elsewhere is held.
    if (!ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows | ImGuiHoveredFlags_AllowWhenBlockedByActiveItem))
        return;
    if (ImGui::GetActiveID() != 0 && !live_card_window_holds_active_item()) return;
    parse_condition("1>0", self(), raise_index, true);
}

void kvn_clip::move_with_drag(float zoom_x, float zoom_y) {
    const float unit = live_card_unit();
    if (ImGui::IsMouseDragging(ImGuiMouseButton_Left, 0.0f)) {
        const ImVec2 delta = ImGui::GetMouseDragDelta(ImGuiMouseButton_Left);
        if (delta.x == 0.0f && delta.y == 0.0f) live_drag_start = canvas_position;
        canvas_position = {live_drag_start.first + delta.x / zoom_x, live_drag_start.second + delta.y / zoom_y};
        services.clamp_to_live_canvas(canvas_position.first, canvas_position.second, unit, unit);
    }
    if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
        const float across = panel_expanded ? unit : unit / 2.0f;
        services.center_live_view_on(canvas_position.first + across, canvas_position.second + unit / 2.0f);
    }
}

bool kvn_clip::is_in_selected_layer() {
    const kvn_wptr<kvn_layer> selected = services.selected_layer();
    return selected && selected->shows_clip(kvn_wptr<kvn_clip>(this));
}

bool kvn_clip::draw_preview_image(float size_x, float size_y, bool use_preview_texture) {
    const ImVec2 size(live_card_box_side(size_x), live_card_box_side(size_y));
    const float media_width = media ? static_cast<float>(media->get_width()) : 0.0f;
    const float media_height = media ? static_cast<float>(media->get_height()) : 0.0f;
    if (size.x <= 0.0f || size.y <= 0.0f || media_width <= 0.0f || media_height <= 0.0f) {
        live_card_empty_image(size);
        return false;
    }
    if (!has_preview_texture()) update_preview_default();
    if (!has_preview_texture()) {
        live_card_empty_image(size);
        return false;
    }
    const float ratio = (media_width / media_height) / (size.x / size.y);
    const float across = ratio <= 1.0f ? live_card_picture_fraction * ratio : live_card_picture_fraction;
    const float down = ratio <= 1.0f ? live_card_picture_fraction : live_card_picture_fraction / ratio;
    const float left = (1.0f - across) / 2.0f;
    const float top = (1.0f - down) / 2.0f;
    // Texture rows run bottom-up: the picture is flipped to the screen's.
    std::array<ImVec2, 8> quad{ImVec2(left, top),        ImVec2(left + across, top), ImVec2(left + across, top + down),
                               ImVec2(left, top + down), ImVec2(0.0f, 1.0f),         ImVec2(1.0f, 1.0f),
                               ImVec2(1.0f, 0.0f),       ImVec2(0.0f, 0.0f)};
    const GLuint texture = use_preview_texture ? get_preview_texture() : get_display_texture();
    return kvn_imgui_image_fitted(texture, size, quad, 0, live_card_preview_background);
}

void kvn_clip::fade_out_layers() {
    if (layer_users.empty()) {
        services.remove_live_clip(kvn_wptr<kvn_clip>(this));
        return;
    }
    std::erase_if(minus_leaving, [](const kvn_wptr<kvn_widget>& layer) { return !layer; });
    // A layer may leave while the layers are walked (a short fade releases
    // it at once): walk a copy. Each leaves through its own track.
    const std::vector<kvn_wptr<kvn_widget>> leaving(layer_users.begin(), layer_users.end());
    for (const kvn_wptr<kvn_widget>& layer : leaving) {
        if (layer && std::find(minus_leaving.begin(), minus_leaving.end(), layer) == minus_leaving.end())
            minus_leaving.push_back(layer);
    }
    for (const kvn_wptr<kvn_widget>& widget : leaving) {
        if (auto* layer = dynamic_cast<kvn_layer*>(widget.target())) layer->fade_out_and_remove();
    }
}

bool kvn_clip::take_minus_leaving(const kvn_wptr<kvn_widget>& layer) {
    const auto found = std::find(minus_leaving.begin(), minus_leaving.end(), layer);
    if (found == minus_leaving.end()) return false;
    minus_leaving.erase(found);
    return true;
}

void kvn_clip::play_on_new_layer() {
    const kvn_wptr<kvn_layer> layer =
        services.place_on_active_track(kvn_wptr<kvn_clip>(this), live_card_first_free_layer);
    if (layer) layer->start_default_fadein(live_card_default_fadein);
}
