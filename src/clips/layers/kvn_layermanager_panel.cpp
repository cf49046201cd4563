// The Layers panel: the layer manager's window with the active track's
// selected layer (its view, controls and footer) and the list of slots.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <span>
#include <stdexcept>
#include <string>

#include "clips/kvn_clip.h"
#include "clips/layers/kvn_layer.h"
#include "clips/layers/kvn_layer_preload.h"
#include "clips/layers/kvn_layermanager.h"
#include "clips/tracks/kvn_track.h"
#include "clips/tracks/kvn_trackmanager.h"
#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/report/kvn_translation.h"
#include "imgui/docking/kvn_imgui_divided_child.h"
#include "imgui/items/kvn_imgui_fitted_caption.h"
#include "imgui/items/kvn_imgui_image_fitted.h"
#include "imgui/items/kvn_imgui_reorderable_list.h"
#include "media/cache/kvn_cached_media.h"
#include "media/textures/kvn_texture_pool.h"
#include "widgets/kvn_widget_kind.h"
#include "widgets/kvn_widget_payload.h"

namespace {

const ImVec4 layerpanel_background(0.15f, 0.15f, 0.15f, 1.0f);
const ImVec4 layerpanel_child_background(0.25f, 0.25f, 0.25f, 1.0f);
const ImVec4 layerpanel_selected_border(0.3f, 0.0f, 0.0f, 1.0f);
const ImVec4 layerpanel_no_border(0.0f, 0.0f, 0.0f, 0.0f);
constexpr ImGuiWindowFlags layerpanel_window_flags = ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;
constexpr ImGuiWindowFlags layerpanel_row_flags = ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoMouseInputs |
                                                  ImGuiWindowFlags_NoNavInputs | ImGuiWindowFlags_NoNavFocus;
// The list: the dragged row stays drawn; a short list sits at the bottom.
constexpr int layerpanel_list_options = kvn_imgui_list_keep_dragged | kvn_imgui_list_bottom_align;
// Row height as a share of row width: a row 200 wide is 130 high.
constexpr float layerpanel_row_shape = 0.65f;
constexpr float layerpanel_chain_size = 22.0f;
// U+F00D of the icon font (a cross), as UTF-8.
constexpr const char* layerpanel_delete_glyph = "\xEF\x80\x8D";

// A size ImGui takes as given: 0 would mean "fill".
float layerpanel_at_least_one(float extent) { return std::max(extent, 1.0f); }

// The corners of the layer's picture in its row (all zero when the clip
// shows no picture of its own).
std::array<ImVec2, 8> layerpanel_row_quad(kvn_layer& layer, kvn_clip& clip, unsigned texture) {
    // Starts as all zeros, which is what every early return hands back. The preview quad holds
    // sixteen numbers read as x, y pairs, so point 3 takes q[6] and q[7].
    std::array<ImVec2, 8> quad{};
    kvn_cached_media* media = clip.get_media();
    unsigned placeholder = 0;
    if (media) media->get_placeholder_texture(placeholder);
    if (!media || texture == 0 || texture == blacktex() || texture == placeholder) return quad;
    const kvn_layer::preview_quad q = layer.get_preview_quad();
    for (std::size_t i = 0; i < quad.size(); ++i) quad[i] = ImVec2(q[2 * i], q[2 * i + 1]);
    return quad;
}

}  // namespace

// The unsigned target index is turned back into a signed one before the drop is judged, so
// 4294967263 arrives as -33.
bool kvn_layermanager::dropped_on(const kvn_wptr<kvn_widget>& target, std::uint32_t value) {
    return accept_drop(target, static_cast<std::int32_t>(value));
}

void kvn_layermanager::draw() {
    draw_in_window(layerpanel_window_flags, layerpanel_background, [this] { draw_panel(); });
}

// Builds nested child windows from left to right: view, controls and footer in the left column,
// the slot list in the right one. Each BeginChild needs its EndChild even when the child is
// clipped, and each style push is popped at the level where it was made.
void kvn_layermanager::draw_panel() {
    const kvn_wptr<kvn_track> active = tracks.get_active_track();
    const kvn_wptr<kvn_layer> selected = active ? active->get_selected_layer() : kvn_wptr<kvn_layer>();
    const float dpi = get_dpi_scale();
    const ImGuiStyle& style = ImGui::GetStyle();
    // Padding and spacing are copied before the pushes below, because style refers to the live
    // values that those pushes overwrite. The copies are pushed again for the controls and the
    // footer.
    const ImVec2 padding = style.WindowPadding;
    const ImVec2 spacing = style.ItemSpacing;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8.0f, 8.0f));

    const ImVec2 extent = ImGui::GetWindowContentRegionMax();
    // The right column gets a tenth of the height plus 65 scaled pixels. In a 1000 x 600 area at
    // scale 1 the left column is 1000 - (60 + 65) = 875 wide, and the list gets what remains after
    // the spacing of 8.
    ImGui::BeginChild("LayerManager_L",
                      ImVec2(layerpanel_at_least_one(extent.x - (extent.y * 0.1f + dpi * 65.0f)), 0.0f));
    const ImVec2 left = ImGui::GetWindowContentRegionMax();
    // Leaves 42 scaled pixels below for the footer, which then fills the rest with a height of 0.
    ImGui::BeginChild("LayerManager_L_Main", ImVec2(0.0f, layerpanel_at_least_one(left.y - dpi * 42.0f)));

    const ImVec2 main = ImGui::GetContentRegionAvail();
    // Above a ratio of 1.4 the view and the controls stand side by side, otherwise one above the
    // other: 700 x 400 gives 1.75 and is landscape, 500 x 400 gives 1.25 and is not. The height
    // test comes first to keep the division from meeting zero.
    const bool landscape = main.y > 0.0f && main.x / main.y > 1.4f;
    ImGui::PushStyleColor(ImGuiCol_ChildBg, layerpanel_child_background);
    const float along = landscape ? main.x : main.y;
    // Keeps 100 pixels for the controls: with 700 along the split, the view can range from 100 to
    // 600.
    float upper = along - 100.0f;
    if (upper == 0.0f) upper = -1.0f;  // 0 would mean "no upper limit"
    kvn_imgui_divided_child(content_divider, {100.0f, upper}, "Content", landscape ? 0.55f * main.x : 0.6f * main.y,
                            !landscape, false, 0);
    if (selected) {
        selected->draw_pivot_handles("layer");
    } else {
        // Without a selected layer an invisible button covers the view, so there is still an item
        // in it. Both sides are kept at 1 or more because ImGui asserts on an invisible button of
        // zero size.
        const ImVec2 room = ImGui::GetContentRegionAvail();
        ImGui::SetCursorPos(ImVec2(0.0f, 0.0f));
        ImGui::InvisibleButton("##preloadclip_receiver",
                               ImVec2(layerpanel_at_least_one(room.x), layerpanel_at_least_one(room.y)));
    }
    // The view drags the layer manager (a snapshot where it is dropped).
    imgui_drag_drop({}, 0, false);
    ImGui::EndChild();
    if (landscape) ImGui::SameLine(0.0f, -1.0f);

    // The controls go back to the ordinary padding and spacing, which the zero padding of the
    // outer layout would otherwise replace.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, padding);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, spacing);
    ImGui::BeginChild("Widgets", ImVec2(0.0f, 0.0f), true, ImGuiWindowFlags_NoScrollbar);
    if (selected) selected->draw_panel(false);
    ImGui::EndChild();
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor();
    ImGui::EndChild();  // LayerManager_L_Main

    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, padding);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, spacing);
    ImGui::PushStyleColor(ImGuiCol_ChildBg, layerpanel_child_background);
    ImGui::BeginChild("LayerManager_L_Footer", ImVec2(0.0f, 0.0f), true, ImGuiWindowFlags_NoScrollbar);
    draw_info_text();
    ImGui::EndChild();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(2);
    ImGui::EndChild();  // LayerManager_L

    ImGui::SameLine(0.0f, -1.0f);
    ImGui::BeginChild("LayerManager_R", ImVec2(0.0f, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_ScrollbarSize, 10.0f);
    ImGui::BeginChild("LayerManager_R_Main", ImVec2(0.0f, 0.0f), false, ImGuiWindowFlags_AlwaysVerticalScrollbar);
    draw_layer_list();
    ImGui::EndChild();
    ImGui::PopStyleVar(2);
    ImGui::EndChild();
    ImGui::PopStyleVar(2);
}

// Rows run from the highest slot down to slot 0, so the row at position p shows slot count - 1 -
// p. Every change the list reports has to be converted that way before it reaches the track
// manager.
void kvn_layermanager::draw_layer_list() {
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(3.0f, 3.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(2.0f, 2.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);

    // Without an active track the list is empty.
    const int count = tracks.get_active_track() ? layer_count() : 0;
    // The labels are made once for the count; the list reorders a copy.
    if (static_cast<int>(list_labels.size()) != count) {
        // For 4 layers the labels become "3", "2", "1", "0". Each label is the slot number that
        // draw_layer_row parses back.
        list_labels.clear();
        for (int k = count; k >= 1; --k) list_labels.Add(wxString::Format("%d", k - 1));
    }
    wxArrayString labels = list_labels;
    const float width = layerpanel_at_least_one(ImGui::GetContentRegionAvail().x);
    const t_kvn_imgui_list_result result = kvn_imgui_reorderable_list(
        labels, [this, width](const wxString& label) { return draw_layer_row(label, width); }, list_row_size,
        list_target, list_source, list_gaps, layerpanel_list_options);
    // With 4 layers, a row dragged from position 0 to 2 moves slot 3 to slot 1. A target without a
    // source is a plain selection. The move comes before the selection because the target slot
    // means the place after the move.
    if (result.changed && list_target >= 0 && count > 0) {
        if (list_source >= 0) tracks.move_layer(count - 1 - list_source, count - 1 - list_target);
        tracks.select_layer(count - 1 - list_target);
    }
    // The request stays set over several frames and is dropped once the pointer is over the list,
    // so it does not work against the user's own scrolling.
    if (list_scroll_request) {
        ImGui::SetScrollHereY(0.5f);
        if (ImGui::IsWindowHovered()) list_scroll_request = false;
    }
    ImGui::PopStyleVar(3);
}

// Draws one slot and returns true only when the chain toggle was changed. Hidden and empty rows
// return false early, before any style is pushed, so they have nothing to pop.
bool kvn_layermanager::draw_layer_row(const wxString& label, float width) {
    long parsed = 0;
    // A label that is not a number counts as slot 0.
    const int slot = label.ToLong(&parsed) ? static_cast<int>(parsed) : 0;
    const kvn_wptr<kvn_layer> layer = tracks.get_layer(slot);
    const ImVec2 size(layerpanel_at_least_one(width), layerpanel_at_least_one(width * layerpanel_row_shape));
    // A row out of view keeps its place only.
    if (!ImGui::IsRectVisible(size)) {
        ImGui::Dummy(size);
        return false;
    }
    const std::string id = label.utf8_string();
    if (!layer || !layer->get_clip()) {
        // The button is the item the drop target attaches to, so take_dropped_clip has to follow
        // it directly.
        ImGui::Button("##empty", size);
        take_dropped_clip(slot);
        return false;
    }

    // The child always has a border and only its colour tells the selected slot apart, so
    // selecting a row does not shift its contents.
    ImGui::PushStyleColor(ImGuiCol_Border,
                          slot == tracks.selected_layer_index() ? layerpanel_selected_border : layerpanel_no_border);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(0.0f, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
    // Mouse input passes through to the list, so rows can be dragged.
    ImGui::BeginChild(("content" + id).c_str(), size, true, layerpanel_row_flags);
    kvn_clip& clip = *layer->get_clip();
    const unsigned texture = clip.get_display_texture();
    std::array<ImVec2, 8> quad = layerpanel_row_quad(*layer, clip, texture);
    // The picture is submitted as a disabled item, so it does not react to the pointer itself.
    ImGui::PushItemFlag(ImGuiItemFlags_Disabled, true);
    kvn_imgui_image_fitted(texture, size, std::span<ImVec2, 8>(quad), 0, layerpanel_child_background);
    ImGui::PopItemFlag();
    ImGui::SameLine(0.0f, -1.0f);
    // SameLine leaves the cursor one spacing of 2 past the picture, so stepping back 22 + 2 puts
    // the toggle against the picture's right edge: for a picture 117 wide, 119 - 24 = 95, and the
    // box spans 95 to 117.
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() - (layerpanel_chain_size + 2.0f));
    // Keeps the selected row's border colour from showing around the toggle as well.
    ImGui::PushStyleColor(ImGuiCol_Border, layerpanel_no_border);
    // This child leaves out the row's no-mouse flag, so the toggle can be clicked although the row
    // around it lets the mouse through.
    ImGui::BeginChild(("linkage_chackbox" + id).c_str(), ImVec2(layerpanel_chain_size, layerpanel_chain_size), true,
                      ImGuiWindowFlags_NoScrollbar);
    const bool changed =
        layer->draw_chain_toggle("##linkage_chackbox" + label, {layerpanel_chain_size, layerpanel_chain_size});
    ImGui::EndChild();
    ImGui::PopStyleColor();
    ImGui::EndChild();
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor();

    // The popup belongs to the last item, which is the row's child window just ended. An item
    // submitted in between would take over the right click.
    if (ImGui::BeginPopupContextItem("layer remove popup", ImGuiPopupFlags_MouseButtonRight)) {
        if (ImGui::Button((translate("Delete layer") + "##551").utf8_str().data())) layer->fade_out_and_remove();
        ImGui::EndPopup();
    }
    return changed;
}

// Fills an empty slot from a drag. The payload names a widget, and its kind decides whether a
// preload is played or a clip is placed; other kinds are ignored.
void kvn_layermanager::take_dropped_clip(int slot) {
    if (!ImGui::BeginDragDropTarget()) return;
    // ImGui hands over the payload only when the mouse button is released over the target, so
    // hovering places nothing.
    if (const ImGuiPayload* payload = ImGui::AcceptDragDropPayload(kvn_widget_payload_type)) {
        const kvn_wptr<kvn_widget> widget = widget_from_payload(*payload);
        const int kind = widget ? widget->get_type_id() : 0;
        if (kind == kvn_widget_kind::preload_clip) {
            // A preload plays onto the active track, into this slot.
            if (auto* preload = dynamic_cast<kvn_layer_preload*>(widget.target()))
                preload->play_onto(tracks.active_track_index() + 1, slot + 1);
        } else if (kind == kvn_widget_kind::clip) {
            const kvn_wptr<kvn_clip> clip(dynamic_cast<kvn_clip*>(widget.target()));
            // The fade-in starts only if a layer came back, since placing a clip can yield an
            // empty reference.
            if (const kvn_wptr<kvn_layer> layer = tracks.place_clip(clip, -33, slot)) layer->start_default_fadein(-33);
        }
    }
    ImGui::EndDragDropTarget();
}

// Builds a caption such as "Track 1 : Layer 3 : name", with numbers counted from 1 and the name
// left out when the clip has no media. An empty result means there is no active track or no
// selected layer, and draw_info_text relies on that to choose its disabled button.
wxString kvn_layermanager::info_text() const {
    const kvn_wptr<kvn_track> active = tracks.get_active_track();
    if (!active) return {};
    const kvn_wptr<kvn_layer> selected = active->get_selected_layer();
    if (!selected) return {};
    wxString text = translate("Track ") + wxString::Format("%d", tracks.active_track_index() + 1) + " : " +
                    translate("Layer ") + wxString::Format("%d", active->get_selected_layer_index() + 1);
    if (const kvn_wptr<kvn_clip> clip = selected->get_clip()) {
        if (kvn_cached_media* media = clip->get_media()) text += " : " + media->get_name();
    }
    return text;
}

// Returns the delete button's result for a selected layer, and false when only the disabled button
// is drawn.
bool kvn_layermanager::draw_info_text() {
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 extent = ImGui::GetWindowContentRegionMax();
    const ImVec2 start = ImGui::GetCursorPos();
    // Divides the footer into thirds: an extent of 324 with spacing 8 gives w = 100, a caption 216
    // - 10 = 206 wide and the button 216 right of the start.
    const float w = extent.x / 3.0f - style.ItemSpacing.x;
    const ImVec2 button_at(start.x + (w + style.ItemSpacing.x) * 2.0f, start.y);
    const wxString text = info_text();
    if (!text.empty()) {
        const kvn_wptr<kvn_layer> selected = tracks.get_selected_layer();
        ImGui::BeginChild("infotext", ImVec2(layerpanel_at_least_one((w + style.ItemSpacing.x) * 2.0f - 10.0f), 0.0f));
        kvn_imgui_fitted_caption::draw_fitted_text(text.utf8_string());
        ImGui::EndChild();
        // Ending the caption child moved the cursor to the next line, so it is set back to the
        // button's place on the first one.
        ImGui::SetCursorPos(button_at);
        return selected->draw_delete_button({layerpanel_at_least_one(w), 0.0});
    }
    ImGui::SetCursorPos(button_at);
    // The item flag blocks input but does not change the look, so the halved alpha is pushed
    // separately to grey the button.
    ImGui::PushItemFlag(ImGuiItemFlags_Disabled, true);
    ImGui::PushStyleVar(ImGuiStyleVar_Alpha, style.Alpha * 0.5f);
    ImGui::Button(layerpanel_delete_glyph, ImVec2(layerpanel_at_least_one(w), 0.0f));
    ImGui::PopStyleVar();
    ImGui::PopItemFlag();
    return false;
}
