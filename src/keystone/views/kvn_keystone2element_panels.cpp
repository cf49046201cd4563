// The keystone element's panels: its list row, context and rename popups,
// mode selector and the "Helpers", "Content" and "Geometry" panels.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <string>

#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/report/kvn_translation.h"
#include "imgui/items/kvn_imgui_combo_items.h"
#include "imgui/values/kvn_imgui_edit_scalar.h"
#include "keystone/elements/kvn_keystone2element.h"
#include "keystone/kvn_keystone_editor_link.h"
#include "keystone/kvn_keystone_preload_link.h"
#include "keystone/views/kvn_keystone2_choice_lists.h"

namespace {

// Size in bytes of the name fields, with the terminating zero: at most 2047 bytes of UTF-8 text
// fit.
constexpr std::size_t element_panel_name_size = 2048;

// Returns the text by value. A caller may pass its c_str() straight into an ImGui call, since the
// temporary lives until that call has returned.
std::string element_panel_text(const char* text) { return translate(text).utf8_string(); }

// The labels of the edit modes, translated once.
const std::array<std::string, 3>& element_panel_mode_labels() {
    // Built on the first draw, not at program start. The position of a label is the mode number
    // that draw_mode_selector passes to set_edit_mode, so the order must not change.
    static const std::array<std::string, 3> labels{element_panel_text("Lock"), element_panel_text("Element Mode"),
                                                   element_panel_text("Pivot Mode")};
    return labels;
}

// The index of text in list (exact, case-sensitive), -1 when absent.
int element_panel_index_of(const std::vector<wxString>& list, const wxString& text) {
    const auto found = std::find(list.begin(), list.end(), text);
    return found == list.end() ? -1 : static_cast<int>(found - list.begin());
}

// True when the user picked an entry, whose position is then in index. An index of -1 selects no
// entry. The const_cast only satisfies the void pointer parameter that hands the items to the
// getter.
bool element_panel_combo(const char* label, int& index, const std::vector<wxString>& items) {
    return ImGui::Combo(label, &index, imgui_combo_item_getter_array, const_cast<wxString*>(items.data()),
                        static_cast<int>(items.size()));
}

// The name in a field buffer (cut to the buffer on a character boundary).
void element_panel_fill(std::array<char, element_panel_name_size>& buffer, const wxString& name) {
    const std::string text = name.utf8_string();
    // Leaves one byte for the terminator, then steps back over continuation bytes. With a
    // three-byte character at bytes 2046 to 2048, length starts at 2047, text[2047] is a
    // continuation byte, and 2046 bytes are copied without the split character.
    std::size_t length = std::min(text.size(), buffer.size() - 1);
    while (length > 0 && length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
    std::fill(buffer.begin(), buffer.end(), '\0');
    std::copy_n(text.begin(), length, buffer.begin());
}

// The negative pivot moves the window away from the mouse by a tenth of its width and a quarter of
// its height: a 200 x 100 popup opens 20 to the right and 25 below. ImGuiCond_Appearing keeps it
// from following the mouse afterwards.
void element_panel_place_at_mouse() {
    ImGui::SetNextWindowPos(ImGui::GetIO().MousePos, ImGuiCond_Appearing, ImVec2(-0.1f, -0.25f));
}

}  // namespace

bool kvn_keystone2element::draw_list_entry(std::int32_t row) {
    // Read once, so that the colour push and the pop at the end stay paired even if a panel drawn
    // in between changes the current element.
    const bool current = editor.is_current_element(*this);
    if (current) ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.63f, 0.0f, 1.0f));
    // The row after "##" is not displayed but is part of the ImGui id, so two elements of the same
    // name stay separate tree nodes.
    const std::string label = (keystone_element_name + wxString::Format("##%d", row)).utf8_string();
    const bool open = ImGui::TreeNode(label.c_str());
    // Must directly follow the tree node: the hover query and the drag and drop calls below refer
    // to the item drawn last.
    set_list_entry_hovered(ImGui::IsItemHovered());
    if (ImGui::BeginDragDropTarget()) {
        if (const ImGuiPayload* payload = ImGui::AcceptDragDropPayload(list_payload_type)) {
            kvn_keystone2element* dropped = nullptr;
            // The payload holds the address of an element, not the element. A payload of another
            // size leaves dropped null and nothing is moved.
            if (payload->DataSize == sizeof(dropped))
                std::copy_n(static_cast<const char*>(payload->Data), sizeof(dropped),
                            reinterpret_cast<char*>(&dropped));
            // The address is used only once the editor knows it as one of
            // its elements.
            if (dropped && dropped != this && editor.has_element(*dropped))
                editor.move_element_in_list(*dropped, *this);
        }
        ImGui::EndDragDropTarget();
    }
    if (ImGui::BeginDragDropSource()) {
        const kvn_keystone2element* self = this;
        // ImGui copies the bytes of the pointer, so the local variable may go out of scope while
        // the drag goes on.
        ImGui::SetDragDropPayload(list_payload_type, &self, sizeof(self));
        ImGui::Text("%s", keystone_element_name.utf8_string().c_str());
        ImGui::EndDragDropSource();
    }
    // TreePop may run only when TreeNode returned true, so it belongs inside this branch.
    if (open) {
        draw_extra_panel();
        draw_mode_selector();
        draw_geometry_panel();
        ImGui::NewLine();
        ImGui::TreePop();
    }
    if (current) ImGui::PopStyleColor();
    return true;
}

void kvn_keystone2element::draw_context_popups() {
    // Drawn from the views' GL drawing, which may run without an ImGui
    // frame (tests, off-screen passes).
    if (ImGui::GetCurrentContext() == nullptr || !ImGui::GetCurrentContext()->WithinFrameScope) return;
    // Several drawing passes can reach this in one ImGui frame; the frame number lets the first
    // one draw the popups and turns the others away.
    if (popups_drawn_frame == ImGui::GetFrameCount()) return;
    popups_drawn_frame = ImGui::GetFrameCount();
    // The names the mouse handling requests the popups by.
    const std::string context_name = std::to_string(get_id());
    // Both names derive from the id rather than the element name, so renaming does not change
    // which popup is open. Id 12 gives "12" and "12rename".
    const std::string rename_name = context_name + "rename";
    if (ImGui::IsPopupOpen(context_name.c_str())) element_panel_place_at_mouse();
    if (ImGui::BeginPopup(context_name.c_str())) {
        std::array<char, element_panel_name_size> buffer{};
        element_panel_fill(buffer, keystone_element_name);
        // InputText reports each edit here, so the element is renamed while the user types. The
        // buffer is refilled from the current name in each frame.
        if (ImGui::InputText("##Expression", buffer.data(), buffer.size())) rename(wxString::FromUTF8(buffer.data()));
        draw_mode_selector();
        draw_geometry_panel();
        ImGui::EndPopup();
    }
    // The flag is cleared before opening, so one request opens the popup once. OpenPopup is called
    // here because ImGui resolves popup names within the current id scope, which has to be the one
    // BeginPopup uses.
    if (rename_requested) {
        rename_requested = false;
        ImGui::OpenPopup(rename_name.c_str());
    }
    if (ImGui::IsPopupOpen(rename_name.c_str())) element_panel_place_at_mouse();
    if (ImGui::BeginPopup(rename_name.c_str())) {
        ImGui::TextUnformatted(element_panel_text("New Element Name").c_str());
        // Gives the focus to the next widget, the input field, so it has to come before it.
        // Limited to the appearing frame, as otherwise the focus would be forced back in each
        // frame.
        if (ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
        std::array<char, element_panel_name_size> buffer{};
        element_panel_fill(buffer, keystone_element_name);
        if (ImGui::InputText("##rename_element", buffer.data(), buffer.size(),
                             ImGuiInputTextFlags_AutoSelectAll | ImGuiInputTextFlags_EnterReturnsTrue)) {
            const wxString typed = wxString::FromUTF8(buffer.data());
            // Unlike the field of the context popup, this one renames on Enter. Empty text is
            // ignored: the old name stays and so does the popup.
            if (!typed.empty()) {
                rename(typed);
                ImGui::CloseCurrentPopup();
            }
        }
        ImGui::EndPopup();
    }
}

void kvn_keystone2element::draw_mode_selector() {
    // The radio buttons work on a copy, so set_edit_mode still sees the old mode in
    // construction_mode and runs only on a real change. From mode 0, a click on the third button
    // gives 2 and calls set_edit_mode(2).
    int mode = construction_mode;
    const auto& labels = element_panel_mode_labels();
    for (int choice = 0; choice < static_cast<int>(labels.size()); ++choice) {
        ImGui::RadioButton(labels[static_cast<std::size_t>(choice)].c_str(), &mode, choice);
    }
    if (mode != construction_mode) set_edit_mode(mode);
}

void kvn_keystone2element::draw_geometry_panel() {
    draw_helpers_panel();
    if (type == type_plain) draw_content_panel();
    // Pushed outside the tree node and popped after it, so the width stack stays balanced whether
    // the node is open or closed. At a DPI scale of 2 the fields are 150 wide.
    ImGui::PushItemWidth(75.0f * get_dpi_scale());
    if (ImGui::TreeNode(element_panel_text("Geometry").c_str())) {
        if (kvn_imgui_drag_float(element_panel_text("Rotation").c_str(), &frotation, 1.0f, -9000.0f, 9000.0f, "%.0f",
                                 0)) {
            apply_rotation();
        }
        if (ImGui::InputInt(element_panel_text("Scale").c_str(), &iscale, 1, 100)) {
            // The field accepts any typed integer, so the value is brought into range before it is
            // applied. Scale takes effect with each edit, unlike the two grid fields below.
            iscale = std::clamp(iscale, min_scale, max_scale);
            apply_scale();
        }
        // The grid is resampled from the old one: only a finished entry
        // (Enter or a step button) rebuilds it, so that the digits typed on
        // the way do not squeeze the grid through sizes nobody asked for.
        if (ImGui::InputInt(element_panel_text("Pivots").c_str(), &inumpivots, 1, 100,
                            ImGuiInputTextFlags_EnterReturnsTrue)) {
            // A new pivot count also switches the element to pivot mode; a new grade leaves the
            // mode alone.
            set_edit_mode(kvn_keystone_edit_mode::pivot);
            // The field has already written the raw number into the member, so it is clamped
            // before the grid is rebuilt from it.
            inumpivots = std::clamp(inumpivots, min_pivots_per_side, max_pivots_per_side);
            rebuild_pivot_grid(false);
        }
        if (ImGui::InputInt(element_panel_text("Grade").c_str(), &iprecision, 1, 100,
                            ImGuiInputTextFlags_EnterReturnsTrue)) {
            iprecision = std::clamp(iprecision, min_precision, max_precision);
            rebuild_pivot_grid(false);
        }
        ImGui::TreePop();
    }
    ImGui::PopItemWidth();
    if (type == type_plain) draw_uv_toggle();
    // In the frame in which Duplicate is pressed the Delete button is left out; otherwise it sits
    // on the same line, 2 pixels further on.
    if (!draw_duplicate_button()) {
        ImGui::SameLine(0.0f, 2.0f);
        draw_delete_button();
    }
}

// One number selects the source: 0 is the render output, 1 and above a track, -1 the preload. The
// radio buttons and the combos below all work on video_track_number.
void kvn_keystone2element::draw_content_panel() {
    ImGui::PushItemWidth(100.0f * get_dpi_scale());
    if (ImGui::TreeNode(element_panel_text("Content").c_str())) {
        if (ImGui::RadioButton(element_panel_text("Render Output").c_str(), video_track_number == 0)) {
            video_track_number = 0;
        }
        if (ImGui::RadioButton(element_panel_text("Track and Layer").c_str(), video_track_number > 0)) {
            // Coming from 0 or -1 this selects track 1; a click while track 3 is chosen keeps 3.
            video_track_number = std::max(video_track_number, 1);
        }
        if (ImGui::RadioButton(element_panel_text("Preload").c_str(), video_track_number == -1)) {
            video_track_number = -1;
        }
        ImGui::Separator();
        const kvn_keystone2_choice_lists& lists =
            kvn_keystone2_choice_lists::load_skin_images(editor.track_count(), editor.layer_count());
        if (video_track_number >= 1) {
            element_panel_combo(element_panel_text("Track").c_str(), video_track_number, lists.tracks);
            // Tested again because the combo writes the number directly: picking its first entry
            // sets 0, the render output, and the layer must then not be offered.
            if (video_track_number >= 1) {
                element_panel_combo(element_panel_text("Layer").c_str(), video_layer_number, lists.layers);
                if (video_layer_number >= 1) {
                    element_panel_combo(element_panel_text("Fade Mode").c_str(), element_fade_mode, lists.fade_modes);
                }
            }
        } else if (video_track_number == -1) {
            // Preloads refer to the element by its name, so a rename can make this notice appear
            // or vanish.
            if (!editor.preloads().names_mapping_element(keystone_element_name)) {
                ImGui::TextUnformatted(element_panel_text("No preload assigned - displaying nothing").c_str());
            }
            element_panel_combo(element_panel_text("Fade Mode").c_str(), element_fade_mode, lists.fade_modes);
        }
        ImGui::TreePop();
    }
    ImGui::PopItemWidth();
}

void kvn_keystone2element::draw_helpers_panel() {
    ImGui::PushItemWidth(100.0f * get_dpi_scale());
    if (ImGui::TreeNode(element_panel_text("Helpers").c_str())) {
        const kvn_keystone2_choice_lists& lists =
            kvn_keystone2_choice_lists::load_skin_images(editor.track_count(), editor.layer_count());
        // The element stores texts, not positions, so the indices are looked up anew in each
        // frame. A stored text that is not in the list gives -1 and shows as no selection.
        int image = element_panel_index_of(lists.helper_images, helper_texture);
        int resolution = element_panel_index_of(lists.helper_resolutions, helper_texture_size);
        bool changed = element_panel_combo(element_panel_text("Content").c_str(), image, lists.helper_images);
        if (has_helper_image()) {
            changed |=
                element_panel_combo(element_panel_text("Resolution").c_str(), resolution, lists.helper_resolutions);
        }
        if (changed) {
            // An index of -1 leaves the stored text untouched. If an image is picked while the
            // stored resolution is not in the list, the image changes and the resolution text is
            // kept.
            if (image >= 0) helper_texture = lists.helper_images[static_cast<std::size_t>(image)];
            if (resolution >= 0) helper_texture_size = lists.helper_resolutions[static_cast<std::size_t>(resolution)];
            mesh_dirty = true;
        }
        if (has_helper_image() && ImGui::Checkbox(element_panel_text("Use Element UV").c_str(), &use_element_uv)) {
            mesh_dirty = true;
        }
        ImGui::TreePop();
    }
    ImGui::PopItemWidth();
}

void kvn_keystone2element::draw_uv_toggle() {
    ImGui::Checkbox(element_panel_text("Show in UV View").c_str(), &bshow_in_uv);
}

bool kvn_keystone2element::draw_duplicate_button() {
    if (!ImGui::Button(element_panel_text("Duplicate").c_str())) return false;
    // duplicate_selection takes no element and works on the selection, so this element has to be
    // selected first.
    kvn_selectablepivot<kvn_keystone2element>::select(this, false);
    editor.duplicate_selection();
    return true;
}

void kvn_keystone2element::draw_delete_button() {
    // The button is drawn in either case; whether the element can be deleted is asked only after a
    // press.
    if (ImGui::Button(element_panel_text("Delete").c_str()) && can_be_deleted()) editor.request_delete(*this);
}
