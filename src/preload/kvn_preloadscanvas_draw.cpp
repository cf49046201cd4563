// The Preload panel drawn: its window, the tab bar with the tabs and the
// plus tab button, the new tab's name pop-up, drops of places onto tabs and
// a custom tab's "Create Preload" pop-up.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include <string>

#include "foundation/report/kvn_translation.h"
#include "imgui/backend/kvn_imgui_binding.h"
#include "imgui/items/kvn_imgui_window_guard.h"
#include "preload/kvn_preloadclip.h"
#include "preload/kvn_preloadclip_panel.h"
#include "preload/kvn_preloadscanvas.h"
#include "preload/kvn_preloadspacebase.h"
#include "preload/kvn_preloadtab.h"
#include "widgets/kvn_widget_kind.h"
#include "widgets/kvn_widget_payload.h"

namespace {

// Without NoBringToFrontOnFocus a click into the panel would raise it above the other ImGui
// windows.
constexpr ImGuiWindowFlags canvas_window_flags =
    ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoDecoration |
    ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus;
const ImVec4 canvas_background(0.15f, 0.15f, 0.15f, 1.0f);
// U+F067 of the icon font (a plus), as UTF-8.
constexpr const char* canvas_plus_glyph = "\xEF\x81\xA7";
constexpr const char* canvas_new_tab_popup = "add_tab_enter_name_popup";
// The kind of the place's button.
constexpr int canvas_preload_button_kind = 16;

// Returns a temporary; the callers' c_str() stays valid only until the end of the statement that
// uses it.
std::string canvas_text(const char* text) { return translate(text).utf8_string(); }

}  // namespace

void kvn_preloadscanvas::draw_panel(const kvn_rect& imgui_rect) {
    const auto begin = [&] {
        ImGui::SetNextWindowPos(ImVec2(imgui_rect.x1, imgui_rect.y1));
        // At least one pixel each way, because ImGui takes a size of 0 as a request to fit that
        // axis to the contents.
        ImGui::SetNextWindowSize(ImVec2(std::max(imgui_rect.width(), 1.0f), std::max(imgui_rect.height(), 1.0f)));
        const bool open = ImGui::Begin("Preload##preloadscanvas", nullptr, canvas_window_flags);
        // Files dropped beside the places reach the canvas.
        if (strong_count() > 0) imgui_bind_current_window(*this);
        return open;
    };
    imgui_draw_in_window(canvas_background, begin, [this] { draw_contents(); });
}

// The parameter hides the member of the same name, which is the label cache. The boxes tested are
// those left by the latest drawing; draw_contents empties them at the start of a frame, so places
// on a tab that is not shown are not hit.
bool kvn_preloadscanvas::drop_files(const std::set<wxString>& names) {
    if (places.empty() || !places.front()) return false;
    const ImVec2 pointer = ImGui::GetIO().MousePos;
    for (const kvn_wptr<kvn_preloadspacebase>& place : places) {
        if (place && place->get_bbox().contains_point(pointer.x, pointer.y)) return place->drop_files(names);
    }
    // The first preload only carries the call. The start number is the count, so with 8 places,
    // numbered 0 to 7, the import begins at 8.
    places.front()->get_preload().import_files_from(names, static_cast<unsigned>(places.size()));
    return true;
}

void kvn_preloadscanvas::draw_contents() {
    if (!ImGui::BeginTabBar("preloads_container", ImGuiTabBarFlags_AutoSelectNewTabs | ImGuiTabBarFlags_NoTooltip))
        return;
    // A place not drawn this frame can be neither hit nor banded.
    for (const kvn_wptr<kvn_preloadspacebase>& place : places)
        if (place) place->set_bbox(kvn_rect());
    // Runs after the boxes are emptied, since the places drawn here are the ones to get new boxes.
    tabs_container->draw_tabs();
    if (ImGui::TabItemButton(canvas_plus_glyph, ImGuiTabItemFlags_NoTooltip)) {
        new_tab_focus = true;
        ImGui::OpenPopup(canvas_new_tab_popup);
    }
    // A drop target belongs to the last item submitted, so this has to follow the plus button
    // directly.
    accept_widget_drop(nullptr);
    // Stays inside the tab bar because ImGui looks a pop-up up relative to the current ID scope,
    // and the OpenPopup calls for the plus button are made in this one.
    draw_new_tab_popup();
    ImGui::EndTabBar();
    draw_current_settings();
}

void kvn_preloadscanvas::draw_current_settings() {
    kvn_preloadspacebase* place = current.target();
    if (!place || !place->is_open()) return;
    // The settings window clears this flag when the user closes it; the place is closed only after
    // the window has finished drawing.
    bool open = true;
    kvn_preloadclip_panel(place->get_preload(), *this).draw_settings_window(&open);
    if (!open) close_current();
}

void kvn_preloadscanvas::draw_new_tab_popup() {
    if (!ImGui::BeginPopup(canvas_new_tab_popup)) return;
    ImGui::TextUnformatted(canvas_text("Enter tab name").c_str());
    // On the first frame the drag state is dropped, so a drag that opened the pop-up does not go
    // on behind it.
    if (ImGui::IsWindowAppearing()) {
        ImGui::ClearDragDrop();
        new_tab_focus = true;
    }
    // The focus request applies to the next item and so precedes the text field. It is made once;
    // repeated each frame it would keep pulling the focus back.
    if (new_tab_focus) {
        ImGui::SetKeyboardFocusHere();
        new_tab_focus = false;
    }
    // True only when Enter is pressed, not on each keystroke.
    if (ImGui::InputText("##Enter_tab_name", new_tab_name.data(), new_tab_name.size(),
                         ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_AutoSelectAll)) {
        const wxString name = wxString::FromUTF8(new_tab_name.data());
        if (!name.empty()) {
            if (kvn_preloadtab* made = tabs_container->add_tab(name)) {
                if (add_to_new_tab) {
                    add_to_new_tab = false;
                    tabs_container->add_selection_to_tab(*made);
                }
                // Pushed after the dropped selection has been added, so that the new tab and its
                // places belong to one step.
                tabs_container->push_undo_step();
            }
        }
        // Also reached with an empty name: Enter then closes the pop-up without making a tab.
        new_tab_name.fill('\0');
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}

void kvn_preloadscanvas::accept_widget_drop(kvn_preloadtab* tab) {
    if (!ImGui::BeginDragDropTarget()) return;
    accept_widget_drop_payload(tab);
    ImGui::EndDragDropTarget();
}

void kvn_preloadscanvas::accept_widget_drop_payload(kvn_preloadtab* tab) {
    // Stays null while the payload is merely held over the target; it is returned on release.
    const ImGuiPayload* payload = ImGui::AcceptDragDropPayload(kvn_widget_payload_type);
    if (!payload) return;
    const kvn_wptr<kvn_widget> widget = widget_from_payload(*payload);
    // A payload whose widget is gone gets kind 0 and is turned away like a foreign one.
    const int kind = widget ? widget->get_type_id() : 0;
    if (kind != kvn_widget_kind::preload_clip && kind != canvas_preload_button_kind) return;
    if (tab) {
        // The dragged widget only proves the kind of drag; what goes into the tab is the whole
        // selection.
        tabs_container->add_selection_to_tab(*tab);
        return;
    }
    add_to_new_tab = true;
    new_tab_focus = true;
    ImGui::OpenPopup(canvas_new_tab_popup);
}

void kvn_preloadscanvas::draw_create_preload_popup(kvn_preloadtab& tab) {
    if (!ImGui::BeginPopupContextWindow("Create Preload",
                                        ImGuiPopupFlags_MouseButtonRight | ImGuiPopupFlags_NoOpenOverItems))
        return;
    ImGui::TextUnformatted(canvas_text("Select preload to add:").c_str());
    ImGui::SameLine();
    bool chosen = false;
    if (ImGui::BeginCombo("##select preload name", "foo", ImGuiComboFlags_NoPreview)) {
        const wxArrayString& listed = list_preload_names();
        for (std::size_t i = 0; i < listed.size(); ++i) {
            // Two preloads may carry the same name, and the pushed index keeps their entries
            // apart.
            ImGui::PushID(static_cast<int>(i));
            if (ImGui::Selectable(listed[i].utf8_string().c_str())) {
                // The labels are in place order, so the row is the place number. A number past the
                // end gives an empty reference, which add_to_tab refuses.
                add_to_tab(tab, find_place(static_cast<std::int32_t>(i)));
                chosen = true;
            }
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    // Done after EndCombo, because inside the combo the call would close the combo's own list
    // instead of this pop-up.
    if (chosen) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}
