// The Preload panel's tab items: the main tab, the custom tabs with their
// close buttons, drops and the rename pop-up.
#include <imgui.h>

#include <string>

#include "foundation/report/kvn_translation.h"
#include "preload/kvn_preloadscanvas.h"
#include "preload/kvn_preloadtabscontainer.h"

// The refresh comes first so that the main tab draws a newly requested place list in this frame.
// The click, hover and drop checks refer to the item submitted last, so they must follow
// BeginTabItem before the tab's content is drawn.
bool kvn_preloadtabscontainer::draw_tabs() {
    refresh_main_tab();
    bool shown = false;
    if (ImGui::BeginTabItem(translate(main.get_title()).utf8_string().c_str())) {
        if (ImGui::IsItemClicked()) canvas.clear_selection();
        canvas.set_current_tab(main);
        main.draw(canvas);
        ImGui::EndTabItem();
        shown = true;
    } else if (ImGui::IsItemClicked()) {
        canvas.clear_selection();
    }
    // custom.size() means that no tab was closed. With three tabs it starts at 3; closing the
    // second sets it to 1, and remove_tab(1) waits until the loop no longer uses a reference to
    // that tab.
    std::size_t closed = custom.size();
    for (std::size_t i = 0; i < custom.size(); ++i) {
        kvn_preloadtab& tab = *custom[i];
        bool keep = true;
        // The text after ### alone forms the label's ID, the same for each custom tab, so the
        // pushed index tells them apart and a rename leaves the ID unchanged.
        ImGui::PushID(static_cast<int>(i));
        const bool selected = ImGui::BeginTabItem((tab.get_title().utf8_string() + "###custom_tab").c_str(), &keep);
        if (ImGui::IsItemClicked()) canvas.clear_selection();
        if (ImGui::BeginDragDropTarget()) {
            canvas.accept_widget_drop_payload(&tab);
            ImGui::EndDragDropTarget();
        }
        if (ImGui::IsItemHovered() && ImGui::IsMouseReleased(ImGuiMouseButton_Right)) {
            renamed = &tab;
            to_utf8_buffer(rename_text, tab.get_title());
            rename_focus = true;
            ImGui::OpenPopup("rename_tab");
        }
        // Popup IDs depend on the ID stack, so this has to run under the same PushID as OpenPopup.
        draw_rename_popup();
        if (selected) {
            canvas.set_current_tab(tab);
            tab.draw(canvas);
            ImGui::EndTabItem();
            shown = true;
        }
        ImGui::PopID();
        if (!keep) closed = i;
    }
    if (closed < custom.size()) {
        remove_tab(closed);
        push_undo_step();
    }
    return shown;
}

void kvn_preloadtabscontainer::draw_rename_popup() {
    if (!ImGui::BeginPopup("rename_tab")) return;
    ImGui::TextUnformatted(translate("Rename tab:").utf8_string().c_str());
    if (rename_focus) {
        ImGui::SetKeyboardFocusHere();
        rename_focus = false;
    }
    if (ImGui::InputText("##Rename_tab", rename_text.data(), rename_text.size(),
                         ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_AutoSelectAll)) {
        const wxString text = wxString::FromUTF8(rename_text.data());
        // Empty text, or a tab removed meanwhile, closes the pop-up without an undo step.
        if (!text.empty() && renamed) {
            renamed->set_title(text);
            push_undo_step();
        }
        renamed = nullptr;
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}
