/*
 * Draws the editor's side panel in ImGui's immediate style: each frame reads the current state,
 * shows it and applies changes at once. The open headers steer the editor, setting its layout and
 * bitmask modes, while the type sets filled along the way decide which elements the list shows.
 * Those sets have to be filled before draw_list_entries runs, which is why both callers draw their
 * settings first. Creating grids, elements and animation states is handed on to the editor and its
 * animation controller.
 */
#include "keystone/views/kvn_keystone2_side_panel.h"

#include <imgui.h>
#include <wx/msgdlg.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/desktop/kvn_modal_dialogs.h"
#include "foundation/report/kvn_translation.h"
#include "keystone/3d/kvn_keystone2element_3D.h"
#include "keystone/editor/kvn_keystone2_services.h"
#include "keystone/elements/kvn_keystone2pivot.h"
#include "keystone/kvn_keystone2.h"
#include "keystone/outputs/kvn_output_display_modes.h"
#include "widgetkinds/animation/kvn_animationcontroller.h"

namespace {

// The translated text with its fixed identity, in UTF-8.
std::string side_panel_label(const char* text, int id) {
    // The number tells apart controls with equal text, such as the two "Create" buttons (1738 and
    // 1767). ImGui hashes the visible text along with it.
    return (translate(text) + wxString::Format("##%d", id)).utf8_string();
}

std::string side_panel_text(const char* text) { return translate(text).utf8_string(); }

}  // namespace

// The kind labels are translated here once and keep that language for the panel's life, unlike the
// other labels, which are translated at each draw. The order of the rows is the order in the
// settings table.
kvn_keystone2_side_panel::kvn_keystone2_side_panel(kvn_keystone2& editor) : editor_(editor), monitors_section_(editor) {
    element_kinds = {{translate("Video"), true, true, kvn_keystone2element::type_plain},
                     {translate("Softedge"), true, true, kvn_keystone2element::type_softedge},
                     {translate("Blacklevel"), true, true, kvn_keystone2element::type_blacklevel},
                     {translate("DMX Grabber"), true, true, kvn_keystone2element::type_dmx_grabber},
                     {translate("Art-Net Grabber"), true, true, kvn_keystone2element::type_artnet_grabber}};
}

void kvn_keystone2_side_panel::draw() {
    if (ImGui::CollapsingHeader(side_panel_label("Create", 1641).c_str())) draw_create_panel();
    if (ImGui::CollapsingHeader(side_panel_label("Pivot Animation", 1647).c_str())) draw_pivot_animation_panel();
    // The mode follows the header on each frame, so closing the header also ends the layout mode.
    editor_.output_layout_mode = ImGui::CollapsingHeader(side_panel_label("Monitors and Output", 1654).c_str());
    if (editor_.output_layout_mode) {
        // Marked as done even when no zoom function was handed in, so the zoom is attempted once
        // in the panel's life and a view the user has adjusted since is left alone.
        if (!monitors_zoom_done) {
            monitors_zoom_done = true;
            if (zoom_mapping_view) zoom_mapping_view(monitors_zoom_out);
        }
        draw_load_save_panel();
        return;
    }
    // The monitors section put these two types in. They are taken out here because
    // draw_elements_panel, which rebuilds the set, does not get that far when its header is closed
    // or pivots are selected.
    editor_.editor_types.erase(kvn_keystone2element::type_monitor_proxy);
    editor_.editor_types.erase(kvn_keystone2element::type_outputwindow_proxy);
    editor_.bitmask_mode = ImGui::CollapsingHeader(side_panel_label("Bitmap", 1674).c_str());
    if (editor_.bitmask_mode && draw_bitmask_tools) draw_bitmask_tools();
    if (kvn_selectablepivot<kvn_keystone2pivot>::get_all_selected().empty()) {
        draw_elements_panel();
    } else {
        draw_pivots_panel();
    }
}

// ---- Create ------------------------------------------------------------------------------

void kvn_keystone2_side_panel::draw_create_panel() {
    const float s = get_dpi_scale();
    // Default width for the controls of both groups, undone by the PopItemWidth below; a
    // SetNextItemWidth overrides it for one control.
    ImGui::PushItemWidth(s * 100.0f);
    draw_grid_controls();
    draw_single_element_controls();
    ImGui::NewLine();
    ImGui::PopItemWidth();
}

void kvn_keystone2_side_panel::draw_grid_controls() {
    const float s = get_dpi_scale();
    ImGui::TextUnformatted(side_panel_text("Grid").c_str());
    // DragInt2 needs an int array, so the pair is copied out and written back only on a change.
    int size[2] = {grid_size.first, grid_size.second};
    ImGui::SetNextItemWidth(s * 80.0f);
    if (ImGui::DragInt2(side_panel_label("Columns/Rows", 1700).c_str(), size, 0.2f, 1, max_grid_side, "%d",
                        ImGuiSliderFlags_AlwaysClamp)) {
        // Both sides stay within 1 to 8, so a grid has at most 64 cells.
        grid_size = {std::clamp(size[0], 1, max_grid_side), std::clamp(size[1], 1, max_grid_side)};
    }
    // A 1 x 1 grid has no neighbouring cells to blend with. Its flags are cleared below, so a tick
    // made for a larger grid does not reach "Create".
    if (grid_size.first * grid_size.second > 1) {
        // What "Softedge" adds appears below it, so that ticking it moves
        // nothing under the pointer.
        ImGui::Checkbox(side_panel_label("Softedge", 1716).c_str(), &editor_.softedges_wanted);
        if (editor_.softedges_wanted) {
            ImGui::Checkbox(side_panel_label("Blacklevel", 1720).c_str(), &editor_.blacklevels_wanted);
            ImGui::SetNextItemWidth(s * 50.0f);
            if (ImGui::DragInt(side_panel_label("Overlap", 1713).c_str(), &editor_.grid_overlap, 1.0f, 0, max_overlap,
                               "%d%%", ImGuiSliderFlags_AlwaysClamp)) {
                editor_.grid_overlap = std::clamp(editor_.grid_overlap, 0, max_overlap);
            }
        } else {
            // Black levels depend on soft edges: unticking "Softedge" clears them, and ticking it
            // again shows "Blacklevel" unticked.
            editor_.blacklevels_wanted = false;
        }
    } else {
        editor_.softedges_wanted = false;
        editor_.blacklevels_wanted = false;
    }
    if (ImGui::Button(side_panel_label("Create", 1738).c_str())) {
        // The overlap is not an argument; it stays behind in the editor's grid_overlap.
        editor_.create_grid_with_undo(grid_size.first, grid_size.second, editor_.softedges_wanted,
                                      editor_.blacklevels_wanted);
    }
}

void kvn_keystone2_side_panel::draw_single_element_controls() {
    ImGui::Separator();
    ImGui::TextUnformatted(side_panel_text("Single Element").c_str());
    const std::vector<wxString>& labels = editor_.create_menu_labels();
    // Must precede the clamp, whose upper bound would be -1 for an empty list, below its lower
    // bound of 0.
    if (labels.empty()) return;
    // Keeps the indexing below within range if the list has become shorter since the choice was
    // made.
    element_kind_index = std::clamp(element_kind_index, 0, static_cast<int>(labels.size()) - 1);
    const std::string shown = labels[static_cast<std::size_t>(element_kind_index)].utf8_string();
    if (ImGui::BeginCombo("##element_types_combo", shown.c_str())) {
        for (std::size_t index = 0; index < labels.size(); ++index) {
            const bool selected = static_cast<int>(index) == element_kind_index;
            if (ImGui::Selectable(labels[index].utf8_string().c_str(), selected)) {
                element_kind_index = static_cast<int>(index);
            }
        }
        ImGui::EndCombo();
    }
    // The kind is recognised by its translated label, so this text must stay the same as the one
    // the editor's menu uses.
    if (labels[static_cast<std::size_t>(element_kind_index)] == translate("Keystone 3D")) {
        kvn_keystone2_services& services = editor_.services();
        kvn_output_display_targets* displays = services.display_targets();
        // Without display targets the monitors are enumerated directly, on each frame in which
        // this kind is chosen.
        kvn_keystone2element_3D::draw_output_select_panel(editor_.element3d_panel_state(), services.config(),
                                                          displays ? displays->monitors() : enumerate_monitors(),
                                                          services.render_size(), &services.dialogs());
    }
    if (ImGui::Button(side_panel_label("Create", 1767).c_str())) {
        // The editor gets the label, not the index, and so identifies the kind by its text.
        editor_.create_element_menu(labels[static_cast<std::size_t>(element_kind_index)]);
    }
}

// ---- Pivot Animation -----------------------------------------------------------------------

void kvn_keystone2_side_panel::draw_pivot_animation_panel() {
    const float s = get_dpi_scale();
    kvn_animationcontroller& controller = editor_.animation_controller();
    // The title as it is now, cut to the field's size on a character
    // boundary; the field's edits become the title only on Enter.
    const std::string title = controller.get_title().utf8_string();
    // The buffer holds 63 bytes and a terminator. With 62 ASCII characters followed by a two-byte
    // one, the cut at 63 lands on a continuation byte (10xxxxxx), so the loop steps back to 62 and
    // drops that character whole.
    std::size_t length = std::min(title.size(), title_buffer_.size() - 1);
    while (length > 0 && length < title.size() && (static_cast<unsigned char>(title[length]) & 0xC0) == 0x80) --length;
    // Zeroing the whole buffer supplies the terminator and removes the tail of a longer earlier
    // title.
    std::fill(title_buffer_.begin(), title_buffer_.end(), '\0');
    std::copy_n(title.begin(), length, title_buffer_.begin());
    // While the field is being edited ImGui works on its own copy of the text, so refilling the
    // buffer on each frame does not undo the typing.
    if (ImGui::InputText(" ", title_buffer_.data(), title_buffer_.size(), ImGuiInputTextFlags_EnterReturnsTrue)) {
        controller.set_title(wxString::FromUTF8(title_buffer_.data()));
    }
    ImGui::PushItemWidth(s * 100.0f);
    // Read afresh on each frame, so the slider also shows changes made outside this panel; only a
    // user's move is sent back.
    float state = controller.position_slider().get_value();
    if (ImGui::SliderFloat(side_panel_label("State", 2137).c_str(), &state, 0.0f, 1.0f, "%.4f")) {
        controller.setValue(state);
    }
    ImGui::PopItemWidth();
    // The states are numbered from 0 in the controller and from 1 on the buttons.
    if (ImGui::Button(side_panel_label("State 1", 2143).c_str())) controller.store_state(0);
    ImGui::SameLine();
    if (ImGui::Button(side_panel_label("State 2", 2146).c_str())) controller.store_state(1);
    if (ImGui::Button(side_panel_label("Set Selection", 2148).c_str())) set_animation_set();
    ImGui::SameLine();
    if (ImGui::Button(side_panel_label("Show Selection", 2151).c_str())) select_animation_set();
    ImGui::Checkbox(side_panel_label("Show Animation Curve", 2154).c_str(), &show_animation_curve);
    if (show_animation_curve) draw_animation_curve_window();
}

void kvn_keystone2_side_panel::set_animation_set() {
    editor_.animation_controller().set_animation_set(&editor_.services().dialogs());
}

void kvn_keystone2_side_panel::select_animation_set() {
    const kvn_animationcontroller& controller = editor_.animation_controller();
    std::vector<kvn_wptr<kvn_keystone2pivot>> animated;
    // Walks the registry and looks each pivot up in the animated set, so the selection follows the
    // registry's order and holds only pivots it still lists.
    for (const std::shared_ptr<kvn_keystone2pivot>& pivot : editor_.pivot_registry().pivots()) {
        if (controller.animation_set().contains(pivot.get())) animated.emplace_back(pivot.get());
    }
    kvn_selectablepivot<kvn_keystone2pivot>::select_list(animated);
}

void kvn_keystone2_side_panel::draw_animation_curve_window() {
    ImGui::SetNextWindowSizeConstraints(ImVec2(100.0f, 100.0f), ImVec2(800.0f, 400.0f));
    // The starting size is set once per panel; setting it on each frame would undo the user's
    // resizing. The limits above apply on every frame.
    if (!curve_window_sized_) {
        ImGui::SetNextWindowSize(ImVec2(300.0f, 300.0f));
        curve_window_sized_ = true;
    }
    // Begin receives the flag's address, so the window's close button also unticks "Show Animation
    // Curve".
    if (ImGui::Begin(side_panel_text("Animation Curve").c_str(), &show_animation_curve)) {
        editor_.animation_controller().animation_curve().draw_imgui("animation_curve", {0.0f, 0.0f}, true, {}, nullptr);
    }
    // ImGui requires End after every Begin, even when Begin returns false for a collapsed window.
    ImGui::End();
}

// ---- Monitors and Output -------------------------------------------------------------------

void kvn_keystone2_side_panel::draw_load_save_panel() {
    // Comes first because it fills the editor types by which the entries below are filtered.
    monitors_section_.draw();
    draw_list_entries(false);
}

// ---- Elements ------------------------------------------------------------------------------

void kvn_keystone2_side_panel::draw_elements_panel() {
    // With the header closed the type sets are left as they are, so the kinds shown and output do
    // not change.
    if (!ImGui::CollapsingHeader(side_panel_label("Elements", 2047).c_str())) return;
    if (ImGui::TreeNode(side_panel_label("Editor Settings", 2067).c_str())) {
        draw_element_kind_table();
        ImGui::TreePop();
    }
    ImGui::Separator();
    // Refilled after the table is drawn, so a tick counts in the same frame. Clearing also drops
    // the proxy type that the monitors section added to the output types.
    editor_.editor_types.clear();
    editor_.output_types.clear();
    for (const kind_row& row : element_kinds) {
        if (row.shown_in_editor) editor_.editor_types.insert(row.type);
        if (row.drawn_to_output) editor_.output_types.insert(row.type);
    }
    draw_list_entries(true);
}

void kvn_keystone2_side_panel::draw_element_kind_table() {
    ImGui::Columns(3, nullptr, false);
    ImGui::TextUnformatted("");
    ImGui::NextColumn();
    ImGui::TextUnformatted(side_panel_text("Editor").c_str());
    ImGui::NextColumn();
    ImGui::TextUnformatted(side_panel_text("Output").c_str());
    ImGui::NextColumn();
    for (std::size_t index = 0; index < element_kinds.size(); ++index) {
        // A reference, so the checkboxes write straight into element_kinds. The row index in their
        // labels keeps the identities distinct.
        kind_row& row = element_kinds[index];
        ImGui::TextUnformatted(row.label.utf8_string().c_str());
        ImGui::NextColumn();
        ImGui::Checkbox(("##kind_editor" + std::to_string(index)).c_str(), &row.shown_in_editor);
        ImGui::NextColumn();
        ImGui::Checkbox(("##kind_output" + std::to_string(index)).c_str(), &row.drawn_to_output);
        ImGui::NextColumn();
    }
    // Ends the three-column layout so that the boxes below use the full width.
    ImGui::Columns(1);
    ImGui::NewLine();
    ImGui::Checkbox(side_panel_label("Autoscroll", 2086).c_str(), &autoscroll);
    ImGui::Checkbox(side_panel_label("Autoopen", 2087).c_str(), &autoopen);
    ImGui::NewLine();
}

void kvn_keystone2_side_panel::draw_list_entries(bool follow_active) {
    // A copy: a row's buttons and drops change the list while it is walked.
    const std::vector<kvn_wptr<kvn_keystone2element>> list(editor_.elements().begin(), editor_.elements().end());
    // Testing before decrementing lets the unsigned index reach 0 without wrapping: three entries
    // give 2, 1, 0, and an empty list gives no pass.
    for (std::size_t index = list.size(); index-- > 0;) {
        kvn_keystone2element* element = list[index].target();
        // An entry without a target counts as a broken list here and ends the draw with an
        // exception, whereas the monitors section passes over such entries.
        if (!element) throw std::runtime_error("Null pointer");
        if (!editor_.editor_types.contains(element->get_type())) continue;
        if (follow_active && editor_.is_current_element(*element)) {
            // Both calls must come before the row is drawn: the first applies to the next item,
            // the second scrolls to the current position, placing it about a fifth of the way down
            // the window.
            if (autoopen) ImGui::SetNextItemOpen(true);
            if (autoscroll) ImGui::SetScrollHereY(0.2f);
        }
        // The index is the entry's place in the whole list, not among the rows shown. False stops
        // the walk for this frame; the next frame starts again from a fresh copy.
        if (!element->draw_list_entry(static_cast<std::int32_t>(index))) break;
    }
}

// ---- Pivots ----------------------------------------------------------------------------------

void kvn_keystone2_side_panel::draw_pivots_panel() {
    if (!ImGui::CollapsingHeader(side_panel_label("Pivots", 1779).c_str())) return;
    // The selection is fetched again on each frame, so the editor follows it as it changes.
    draw_pivot_editor(kvn_selectablepivot<kvn_keystone2pivot>::get_all_selected(), true, true, true);
}
