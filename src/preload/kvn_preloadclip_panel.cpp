// The preload clip in the Preload panel: icon body, control buttons, the
// settings window with its placement choice, and the drop pop-up.
#include "preload/kvn_preloadclip_panel.h"

#include <imgui.h>

#include <algorithm>
#include <string>

#include "clips/layers/kvn_layer.h"
#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/report/kvn_translation.h"
#include "imgui/backend/kvn_imgui_binding.h"
#include "imgui/docking/kvn_imgui_divided_child.h"
#include "imgui/docking/kvn_imgui_divider_state.h"
#include "imgui/items/kvn_imgui_utf8_buffer.h"
#include "media/cache/kvn_cached_media.h"
#include "preload/kvn_preloadclip.h"
#include "preload/kvn_preloadclip_services.h"
#include "preload/kvn_preloadscanvas.h"
#include "preload/kvn_preloadspacebase.h"
#include "widgetkinds/buttons/kvn_addbutton.h"
#include "widgetkinds/buttons/kvn_deletebutton.h"
#include "widgetkinds/buttons/kvn_editabletextbutton.h"
#include "widgetkinds/buttons/kvn_oncebutton.h"
#include "widgetkinds/buttons/kvn_playbutton.h"
#include "widgetkinds/buttons/kvn_triggerbutton.h"

namespace {

// Control buttons without media keep the row's place at this alpha.
constexpr float panel_dummy_alpha = 0.3f;
// One for each button in draw_control_buttons: Add, Once, Trigger, Flipflop and clear. A button
// added to or taken from that row needs the same change here, or the row changes width when media
// arrives.
constexpr int panel_dummy_count = 5;
// The Once play ends when the clip reaches its end.
const char* const panel_once_condition = "(progress_as_ms)>=(end_as_ms)";
// Pushed as the window's item spacing and also subtracted before areas are halved, so both uses
// must stay equal: 808 units give two halves of 400 with a gap of 8.
constexpr float panel_item_spacing = 8.0f;

std::string panel_utf8(const wxString& text) { return text.utf8_string(); }

// A limit pair that never turns upside down in a small window.
kvn_imgui_divider_limits panel_limits(float lower, float upper) {
    // A space of 150 with a margin of 100 gives limits 100 and 50; the upper one is raised to 100,
    // so the divider is fixed there and the range is not reversed.
    return kvn_imgui_divider_limits{lower, std::max(upper, lower)};
}

// The layer the window shows: the held layer, else the own layer.
kvn_layer& panel_shown_layer(kvn_preloadclip& preload) {
    // The answer refers to one of two objects, and draw_settings_layout compares its address with
    // the own layer's to learn which one it got.
    const kvn_wptr<kvn_layer> held = preload.get_held_layer();
    if (kvn_layer* layer = held.target()) return *layer;
    return preload.own_layer_settings();
}

}  // namespace

// The panel keeps a reference to the preload, which cannot be copied, so the preload has to
// outlive the panel.
kvn_preloadclip_panel::kvn_preloadclip_panel(kvn_preloadclip& preload_, kvn_preloadscanvas& canvas_)
    : preload(preload_), canvas(canvas_) {}

// ---- icon and list row --------------------------------------------------------

kvn_preloadclip_panel::icon_band kvn_preloadclip_panel::band_for_width(float width, float dpi_scale) {
    // Both tests are strict, so the limits themselves belong to the middle band: at scale 1, 69
    // gives picture_only, 70 to 300 give title_picture_numbered, and 301 gives title_numbered. At
    // scale 2 the limits are 140 and 600.
    if (width < 70.0f * dpi_scale) return icon_band::picture_only;
    if (width > 300.0f * dpi_scale) return icon_band::title_numbered;
    return icon_band::title_picture_numbered;
}

// Answers whether the picture was clicked; activated is set by draw_preview_body on both paths.
// The narrow band draws the picture alone, so there the title and control buttons cannot be
// reached.
bool kvn_preloadclip_panel::draw_icon_body(const std::string& label, bool& activated) {
    const ImVec2 region = ImGui::GetContentRegionAvail();
    // ImGui reads a child size of zero or less as the remaining space or a distance from the far
    // edge, so a collapsed region is raised to one pixel.
    const float w = std::max(region.x, 1.0f);
    const float h = std::max(region.y, 1.0f);
    // The preview countdown: refresh the picture, then leave the media.
    if (preload.drop_reference(true)) {
        // drop_reference(true) moves the countdown as well as asking it, so drawing this body
        // twice in a frame would use up the refreshes twice as fast. The media is left early only
        // once a preview texture exists.
        preload.update_preview_default();
        if (preload.has_preview_texture() && preload.get_media()) preload.leave_media_quietly();
    }
    const icon_band band = band_for_width(w, get_dpi_scale());
    if (band == icon_band::picture_only) return draw_preview_body(label, ImVec2(w, h), activated, true);
    // The footer's five buttons are squares as high as the band, hence a fifth of the width: 200
    // wide gives bands and buttons of 40.
    const float band_height = w / 5.0f;
    ImGui::BeginChild("header", ImVec2(w, band_height), false, ImGuiWindowFlags_NoScrollbar);
    draw_title_row(label, ImVec2(w, band_height), band == icon_band::title_numbered);
    ImGui::EndChild();
    // Three stacked children have two gaps between them. With w and h of 200 and a vertical
    // spacing of 4, the picture gets 200 - 80 - 8 = 112. A wide, low icon would go negative, so
    // one pixel is the minimum.
    const float middle = std::max(h - 2.0f * band_height - 2.0f * ImGui::GetStyle().ItemSpacing.y, 1.0f);
    const bool clicked =
        draw_preview_body(label, ImVec2(w, middle), activated, band == icon_band::title_picture_numbered);
    ImGui::BeginChild("footer", ImVec2(w, band_height), false, ImGuiWindowFlags_NoScrollbar);
    draw_control_buttons(label, ImVec2(w, band_height));
    ImGui::EndChild();
    return clicked;
}

bool kvn_preloadclip_panel::draw_preview_body(const std::string& label, ImVec2 size, bool& active,
                                              bool number_overlay) {
    ImGui::BeginChild(("passive_preload_body" + label).c_str(), size, false,
                      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    imgui_bind_current_window(preload);
    const ImVec2 origin = ImGui::GetCursorPos();
    const bool clicked = preload.draw_preview_image(size.x, size.y, true);
    // IsItemActive and the drag source refer to the item submitted last, so both come straight
    // after the picture. Moved below the number button, they would describe that button instead.
    active = ImGui::IsItemActive();
    draw_drag_source();
    if (number_overlay) {
        // Going back to the picture's origin puts the number over its top left corner. The
        // button's own result is ignored, because clicked and active were already taken from the
        // picture. Place index 0 is shown as 1.
        ImGui::SetCursorPos(origin);
        ImGui::SetWindowFontScale(2.0f);
        ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.05f, 0.05f, 0.05f, 0.2f));
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.0f, 0.0f, 0.0f, 0.0f));
        ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(0.0f, 0.0f, 0.0f, 0.0f));
        ImGui::Button(std::to_string(preload.get_place_index() + 1).c_str());
        ImGui::PopStyleColor(3);
        ImGui::SetWindowFontScale(1.0f);
    }
    ImGui::EndChild();
    return clicked;
}

void kvn_preloadclip_panel::draw_title_row(const std::string& label, ImVec2 size, bool with_number) {
    ImGui::BeginChild(("title" + label).c_str(), size, false, ImGuiWindowFlags_NoScrollbar);
    if (with_number) {
        ImGui::Button((std::to_string(preload.get_place_index() + 1) + " / ").c_str());
        ImGui::SameLine();
    }
    // The title button edits the title while it draws, so a change is found by comparing the text
    // before and after. The canvas is told only on a real change.
    const wxString before = preload.get_title();
    preload.title_button->draw_imgui_editable(wxString::FromUTF8(label), {-1.0, -1.0});
    if (preload.get_title() != before) canvas.invalidate_names();
    ImGui::EndChild();
}

void kvn_preloadclip_panel::draw_drag_source() {
    // The callback captures the preload's pointer and not the panel, so it depends only on the
    // preload being alive. Callers invoke this right after the item that shall start the drag.
    kvn_preloadclip* clip = &preload;
    preload.imgui_drag_drop([clip] { clip->draw_preview_image(60.0f, 40.0f, true); }, 0, false);
}

void kvn_preloadclip_panel::draw_control_buttons(const std::string& label, ImVec2 size) {
    const float s = std::max(size.y, 1.0f);
    const std::pair<double, double> square{s, s};
    ImGui::PushID(label.c_str());
    // Without media the row is only disabled placeholders and the function returns early. That
    // path has to undo its own style colours, the disabled block and the label's PushID, just as
    // the normal path pops the label at its end.
    if (!preload.get_media()) {
        ImVec4 button = ImGui::GetStyleColorVec4(ImGuiCol_Button);
        ImVec4 border = ImGui::GetStyleColorVec4(ImGuiCol_Border);
        button.w = panel_dummy_alpha;
        border.w = panel_dummy_alpha;
        ImGui::PushStyleColor(ImGuiCol_Button, button);
        ImGui::PushStyleColor(ImGuiCol_Border, border);
        ImGui::BeginDisabled();
        for (int i = 0; i < panel_dummy_count; ++i) {
            if (i > 0) ImGui::SameLine();
            // The placeholders share one label, so the loop index is what gives each its own ImGui
            // id.
            ImGui::PushID(i);
            ImGui::Button("##dummy", ImVec2(s, s));
            ImGui::PopID();
        }
        ImGui::EndDisabled();
        ImGui::PopStyleColor(2);
        ImGui::PopID();
        return;
    }
    const wxString df = wxS("df");
    preload.add_play_button->draw_imgui(df, square);
    draw_drag_source();
    ImGui::SameLine();

    // The draw call must stay the first operand: with the held-layer test in front, the button
    // would vanish while a layer is held. A press during that time is ignored.
    if (preload.once_play_button->draw_imgui(df, square) && !preload.get_held_layer()) {
        preload.place(2, 0, 0);
        // place() can come back without a layer, for example when none is free, so the held layer
        // is read again before the end condition is attached. The condition goes to the clip on
        // that layer, and names the preload and once_end_id as its target.
        if (kvn_layer* held = preload.get_held_layer().target()) {
            if (kvn_clip* clip = held->get_clip().target())
                clip->parse_condition(wxString::FromUTF8(panel_once_condition), kvn_wptr<kvn_widget>(&preload),
                                      kvn_preloadclip::once_end_id, true);
        }
    }
    draw_drag_source();
    ImGui::SameLine();

    preload.trigger_play_button->draw_imgui(df, square);
    // The release is only seen while the button is under the pointer.
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem)) {
        // IsMouseDown is true in every frame of a press, so the held-layer test is what limits a
        // press to one placed copy. If nothing could be placed, the next frame of the same press
        // tries again.
        if (ImGui::IsMouseDown(ImGuiMouseButton_Left) && !preload.get_held_layer()) preload.place(1, 0, 0);
        if (ImGui::IsMouseReleased(ImGuiMouseButton_Left)) preload.release();
    }
    draw_drag_source();
    ImGui::SameLine();

    // The button's toggled flag is up (true) while no layer is held.
    preload.flipflop_play_button->set_toggled(!preload.get_held_layer());
    if (preload.flipflop_play_button->draw_imgui(df, square)) {
        if (preload.get_held_layer())
            preload.release();
        else
            preload.place(2, 0, 0);
    }
    draw_drag_source();
    ImGui::SameLine();

    if (preload.clear_settings_button->draw_imgui(df, square)) {
        preload.clear();
        canvas.push_undo_step();
    }
    draw_drag_source();
    ImGui::PopID();
}

// ---- settings window ---------------------------------------------------------------

std::string kvn_preloadclip_panel::settings_window_title(unsigned place_index, const std::vector<unsigned>& others) {
    // Place indexes count from 0 and are shown from 1: place 0 with others 2 and 4 reads
    // "Preloads: 1 and 3 5" in the untranslated text.
    wxString title;
    if (others.empty()) {
        title = translate("Preload ") + std::to_string(place_index + 1);
    } else {
        title = translate("Preloads: ") + std::to_string(place_index + 1) + translate(" and ");
        for (std::size_t i = 0; i < others.size(); ++i) {
            if (i > 0) title += wxS(" ");
            title += std::to_string(others[i] + 1);
        }
    }
    // ImGui builds the window id only from the part after the three hashes, so the window keeps
    // its identity when the place number or the group changes the visible title.
    return panel_utf8(title) + "###active_preload_label";
}

void kvn_preloadclip_panel::draw_settings_window(bool* open) {
    const float scale = get_dpi_scale();
    if (const ImGuiViewport* viewport = ImGui::GetMainViewport()) {
        const float inset = 30.0f * scale;
        // Position and size are set every frame without a condition, so the window follows the
        // main viewport and cannot be moved or resized by hand. A work area 1000 wide at scale 1
        // gives a window 940 wide.
        ImGui::SetNextWindowPos(ImVec2(viewport->WorkPos.x + inset, viewport->WorkPos.y + inset));
        ImGui::SetNextWindowSize(ImVec2(std::max(viewport->WorkSize.x - 2.0f * inset, 1.0f),
                                        std::max(viewport->WorkSize.y - 2.0f * inset, 1.0f)));
    }
    std::vector<unsigned> others;
    // Members whose place no longer exists are skipped. The list is read before the group is
    // rebuilt below, so a window that just appeared shows the new group in its title from the next
    // frame on.
    for (const auto& member : canvas.multi_edit_group().members())
        if (kvn_preloadspacebase* place = member.target()) others.push_back(static_cast<unsigned>(place->get_index()));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImGui::GetStyleColorVec4(ImGuiCol_WindowBg));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(panel_item_spacing, panel_item_spacing));
    const std::string title = settings_window_title(preload.get_place_index(), others);
    const bool shown =
        ImGui::Begin(title.c_str(), open, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings);
    if (ImGui::IsWindowAppearing()) canvas.rebuild_multi_edit_group();
    if (shown) draw_settings_layout(scale);
    // ImGui wants End after every Begin, even when Begin answers false, so only the content
    // depends on shown.
    ImGui::End();
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();
}

void kvn_preloadclip_panel::draw_settings_layout(float scale) {
    // The divider positions live in the canvas and not in this panel, so they outlast the panel,
    // while the place number in the prefix keeps the child ids of different preloads apart.
    kvn_preloadclip_panel_state& dividers = canvas.panel_state();
    const std::string prefix =
        panel_utf8(translate("Preload ")) + std::to_string(preload.get_place_index() + 1) + "##881";
    kvn_layer& shown = panel_shown_layer(preload);
    // While a layer is held, transport and effects belong to the clip on that layer, so they act
    // on what is playing. The preload itself steps in when the shown layer has no clip.
    kvn_clip* shown_clip = shown.get_clip().target();
    if (!shown_clip) shown_clip = &preload;

    ImVec2 avail = ImGui::GetContentRegionAvail();
    // A height of 808 passes a size of 400 and limits of 100 to 708. The divided child is closed
    // by an ordinary EndChild, like the nested ones below.
    kvn_imgui_divided_child(dividers.top, panel_limits(100.0f, avail.y - 100.0f), (prefix + "top").c_str(),
                            (avail.y - panel_item_spacing) / 2.0f, true, false, 0);
    {
        ImVec2 top = ImGui::GetContentRegionAvail();
        kvn_imgui_divided_child(dividers.top_left, panel_limits(100.0f, top.x - 100.0f), (prefix + "top_left").c_str(),
                                (top.x - panel_item_spacing) / 2.0f, false, false, 0);
        {
            const ImVec2 left = ImGui::GetContentRegionAvail();
            // Leaves 150 scaled units under the preview for the transport: a column 400 high at
            // scale 1 gives a preview of 250.
            kvn_imgui_divided_child(dividers.video_preview, panel_limits(10.0f, left.y - 10.0f),
                                    (prefix + "video_preview").c_str(), left.y - 150.0f * scale, true, false, 0);
            draw_preview_region();
            ImGui::EndChild();
            ImGui::BeginChild("footer widgets");
            shown_clip->draw_transport(prefix);
            ImGui::EndChild();
        }
        ImGui::EndChild();
        ImGui::SameLine();
        ImGui::BeginChild((prefix + "top_right").c_str());
        shown_clip->draw_fx_panel(prefix);
        ImGui::EndChild();
    }
    ImGui::EndChild();
    ImGui::BeginChild((prefix + "bottom").c_str());
    {
        avail = ImGui::GetContentRegionAvail();
        kvn_imgui_divided_child(dividers.bottom_left, panel_limits(100.0f, avail.x - 100.0f),
                                (prefix + "bottom_left").c_str(), (avail.x - panel_item_spacing) / 2.0f, false, false,
                                0);
        // While a layer is held the handles move that layer, and its settings are then copied to
        // the own layer in every drawn frame. The Translation tab is drawn after this copy, so its
        // edits reach the preload one frame later.
        shown.draw_pivot_handles(wxS("preload"));
        // Edits on the output land in the preload.
        if (&shown != &preload.own_layer_settings()) preload.own_layer_settings().copy_settings_from(shown);
        ImGui::EndChild();
        ImGui::SameLine();
        ImGui::BeginChild((prefix + "bottom_right").c_str());
        if (ImGui::BeginTabBar("clip_fxpanel")) {
            if (ImGui::BeginTabItem((panel_utf8(translate("Translation")) + "##1000").c_str())) {
                ImGui::BeginChild("render_layer_widgets");
                shown.draw_panel(true);
                ImGui::EndChild();
                ImGui::EndTabItem();
            }
            if (ImGui::BeginTabItem((panel_utf8(translate("Placement")) + "##1012").c_str())) {
                ImGui::BeginChild("render_layer_widgets");
                draw_placement_tab();
                ImGui::EndChild();
                ImGui::EndTabItem();
            }
            ImGui::EndTabBar();
        }
        ImGui::EndChild();
    }
    ImGui::EndChild();
}

void kvn_preloadclip_panel::draw_preview_region() {
    const ImVec2 region = ImGui::GetContentRegionAvail();
    const ImVec2 origin = ImGui::GetCursorPos();
    // The invisible button gives the drag source an item to attach to. The cursor then returns to
    // the origin, so the picture is painted over the same area.
    ImGui::InvisibleButton("##preloadclip_dragable", ImVec2(std::max(region.x, 1.0f), std::max(region.y, 1.0f)));
    draw_drag_source();
    ImGui::SetCursorPos(origin);
    // An active preview layer shows the preload itself, so the effects are rendered from here only
    // while that layer is off.
    if (!preload.is_preview_layer_active()) preload.render_effects();
    preload.draw_preview_image(region.x, region.y, false);
}

void kvn_preloadclip::draw_extra_settings() { kvn_preloadclip_panel::draw_tags_tab(*this, translate("Tags")); }

void kvn_preloadclip_panel::draw_tags_tab(kvn_preloadclip& preload, const wxString& tab_label) {
    // EndTabItem may only follow a BeginTabItem that answered true, hence the plain return for an
    // unselected tab.
    if (!ImGui::BeginTabItem(panel_utf8(tab_label).c_str())) return;
    ImGui::BeginChild("RenderWidgetsTabItem");
    kvn_imgui_text_buffer buffer;
    // ImGui edits the UTF-8 buffer in place and answers true only when the text changed, so the
    // tags are converted back and stored only then.
    char* text = to_utf8_buffer(buffer, preload.get_tags());
    if (ImGui::InputTextMultiline("##tags_in", text, buffer.size(), ImGui::GetContentRegionAvail()))
        preload.set_tags(wxString::FromUTF8(text));
    ImGui::EndChild();
    ImGui::EndTabItem();
}

// ---- placement ------------------------------------------------------------------

kvn_preloadclip_panel::placement kvn_preloadclip_panel::current_placement(const kvn_preloadclip& preload) {
    // The mode is not stored but read from three values, and the element name wins: with a name
    // set and track 3 chosen, the answer is still mapping_element. select_placement has to leave
    // values that give the wanted mode here.
    if (!preload.get_keystone_target_name().empty()) return placement::mapping_element;
    if (preload.get_track_placement() > 0 || preload.get_layer_placement() > 0) return placement::track_and_layer;
    return placement::normal;
}

void kvn_preloadclip_panel::select_placement(kvn_preloadclip& preload, placement mode,
                                             const std::vector<wxString>& element_names) {
    switch (mode) {
        case placement::normal:
            // All three values must be reset, since any one left over would make current_placement
            // answer another mode.
            preload.set_keystone_target_name(wxString());
            preload.set_track_placement(0);
            preload.set_layer_placement(0);
            break;
        case placement::track_and_layer:
            // The name has to go first because it outranks the numbers. Track 1 is then chosen
            // only if both choices are 0, which would read as normal; track 0 with layer 2 stays
            // as it is.
            preload.set_keystone_target_name(wxString());
            if (preload.get_track_placement() == 0 && preload.get_layer_placement() == 0)
                preload.set_track_placement(1);
            break;
        case placement::mapping_element:
            // With no elements and no earlier name the mode does not change, so the radio button
            // stays where it was. The track and layer choices are kept and count again once the
            // name is cleared.
            if (!element_names.empty()) preload.set_keystone_target_name(element_names.front());
            preload.assign_keystone_target();
            break;
    }
}

std::vector<wxString> kvn_preloadclip_panel::chooser_entries(const std::vector<wxString>& element_names,
                                                             const wxString& target) {
    // The list is shown in reverse, and a target that is not among the elements is added at the
    // end so it stays selectable: elements A, B with target C give B, A, C. An empty target adds
    // nothing.
    std::vector<wxString> entries(element_names.rbegin(), element_names.rend());
    if (!target.empty() && std::find(entries.begin(), entries.end(), target) == entries.end())
        entries.push_back(target);
    return entries;
}

void kvn_preloadclip::assign_keystone_target() {
    // select_placement calls this even when there was no element to choose, so an empty name has
    // to do nothing.
    if (!keystone_target_name.empty()) preload_services.show_assigned_layer_on_element(keystone_target_name);
}

void kvn_preloadclip_panel::draw_placement_tab() {
    kvn_cached_media* media = preload.get_media();
    // Only media that declines the layer widgets empties the tab; a preload without media can
    // still be given a placement.
    if (media && !media->shows_layer_widgets()) return;
    // Read once before the radio buttons, so after a click the controls below still follow the old
    // mode for the rest of this frame.
    const placement mode = current_placement(preload);
    struct choice {
        placement mode;
        const char* text;
        const char* suffix;
    };
    static const choice choices[] = {{placement::normal, "Normal Placement", "##1029"},
                                     {placement::track_and_layer, "Place on Track and Layer", "##1035"},
                                     {placement::mapping_element, "Show on Keystone Element", "##1044"}};
    for (const choice& c : choices) {
        // Testing for a different mode keeps a click on the selected entry from running
        // select_placement again. The element names are only fetched on a real change.
        if (ImGui::RadioButton((panel_utf8(translate(c.text)) + c.suffix).c_str(), mode == c.mode) && mode != c.mode)
            select_placement(preload, c.mode, preload.preload_services.list_warp_element_names());
    }
    if (mode == placement::track_and_layer) {
        const auto combo = [](const char* id, const wxArrayString& items, int selected, auto&& set) {
            // A selection outside the list shows an empty preview text and does not index past the
            // end.
            const std::string preview = selected >= 0 && static_cast<std::size_t>(selected) < items.size()
                                            ? panel_utf8(items[static_cast<std::size_t>(selected)])
                                            : std::string();
            if (!ImGui::BeginCombo(id, preview.c_str())) return;
            for (std::size_t i = 0; i < items.size(); ++i)
                if (ImGui::Selectable(panel_utf8(items[i]).c_str(), static_cast<int>(i) == selected))
                    set(static_cast<int>(i));
            ImGui::EndCombo();
        };
        // Choosing entry 0 here while the layer choice is also 0 makes the mode normal, and both
        // combos disappear with the next frame.
        combo("##position_track", kvn_preloadclip::track_choices(), preload.get_track_placement(),
              [this](int i) { preload.set_track_placement(i); });
        combo("##position_layer", kvn_preloadclip::layer_choices(), preload.get_layer_placement(),
              [this](int i) { preload.set_layer_placement(i); });
    } else if (mode == placement::mapping_element) {
        draw_keystone_target_chooser("##keystone_target");
    }
}

void kvn_preloadclip_panel::draw_keystone_target_chooser(const std::string& label) {
    const wxString target = preload.get_keystone_target_name();
    const std::vector<wxString> entries = chooser_entries(preload.preload_services.list_warp_element_names(), target);
    ImGui::SetNextItemWidth(100.0f * get_dpi_scale());
    if (!ImGui::BeginCombo((panel_utf8(translate("Element")) + label).c_str(), panel_utf8(target).c_str())) return;
    for (const wxString& entry : entries) {
        if (ImGui::Selectable(panel_utf8(entry).c_str(), entry == target)) {
            // The name must be set first, because assign_keystone_target reads it from the
            // preload.
            preload.set_keystone_target_name(entry);
            preload.assign_keystone_target();
        }
    }
    ImGui::EndCombo();
}

// ---- drop pop-up -------------------------------------------------------------------

void kvn_preloadclip_panel::run_drop_action(drop_action action) {
    // The partner is the dragged source and this preload the destination. If the source is gone by
    // now, nothing happens.
    const kvn_wptr<kvn_preloadclip> partner = preload.get_drop_partner();
    kvn_preloadclip* source = partner.target();
    if (!source) return;
    switch (action) {
        case drop_action::copy: source->copy_to(kvn_wptr<kvn_preloadclip>(&preload)); break;
        case drop_action::move:
            source->copy_to(kvn_wptr<kvn_preloadclip>(&preload));
            source->clear();
            break;
        case drop_action::swap:
            // Swap exchanges the places on the canvas and copies no clip content here; it is also
            // the only action that reads the playlist flag.
            canvas.swap_places(canvas.find_place(static_cast<std::int32_t>(preload.get_place_index())),
                               canvas.find_place(static_cast<std::int32_t>(source->get_place_index())),
                               canvas.panel_state().drop_updates_playlist);
            break;
    }
}

bool kvn_preloadclip_panel::draw_drop_popup() {
    // A partner that went away closes the pop-up.
    if (!preload.get_drop_partner()) {
        // CloseCurrentPopup acts on the pop-up being drawn, so the caller must have begun it
        // before calling here. The function answers true only in the frame in which the action was
        // run, so Cancel gives false too.
        ImGui::CloseCurrentPopup();
        return false;
    }
    kvn_preloadclip_panel_state& shared = canvas.panel_state();
    // A reference into the canvas's shared state, so the last choice is offered again at the next
    // drop, also on another preload.
    drop_action& choice = shared.drop_choice;
    struct option {
        drop_action action;
        const char* text;
        const char* suffix;
    };
    static const option options[] = {{drop_action::copy, "Copy", "##1638"},
                                     {drop_action::move, "Move", "##1639"},
                                     {drop_action::swap, "Swap", "##1640"}};
    for (std::size_t i = 0; i < std::size(options); ++i) {
        if (i > 0) ImGui::SameLine();
        if (ImGui::RadioButton((panel_utf8(translate(options[i].text)) + options[i].suffix).c_str(),
                               choice == options[i].action))
            choice = options[i].action;
    }
    ImGui::BeginDisabled(choice != drop_action::swap);
    ImGui::Checkbox(panel_utf8(translate("Update Playlist")).c_str(), &shared.drop_updates_playlist);
    ImGui::EndDisabled();
    bool done = false;
    bool finished = false;
    // Holding Shift confirms without a click, using the remembered choice. The button is the first
    // operand, so it is drawn either way.
    if (ImGui::Button(panel_utf8(translate("OK")).c_str()) || ImGui::GetIO().KeyShift) {
        run_drop_action(choice);
        done = true;
        finished = true;
    }
    ImGui::SameLine();
    if (ImGui::Button(panel_utf8(translate("Cancel")).c_str())) finished = true;
    if (finished) {
        // Clearing the partner must come after run_drop_action, which reads it. It happens on
        // Cancel as well, so no old partner is left for the next drop.
        preload.set_drop_partner({});
        ImGui::CloseCurrentPopup();
    }
    return done;
}
