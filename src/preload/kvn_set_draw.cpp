// The Set window: the patch panels, the step buttons, the track-count combo
// with the create button, the context menu and the create dialog.
#include <imgui.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/report/kvn_translation.h"
#include "preload/kvn_patch.h"
#include "preload/kvn_set.h"
#include "widgets/kvn_button.h"

namespace {

// ImGui shows a label only up to "##" but hashes all of it for the widget's identity, so id keeps
// equal translations apart without appearing on screen.
std::string set_window_label(const char* text, const char* id) { return std::string(translate(text).utf8_str()) + id; }

}  // namespace

void kvn_set::draw() {
    constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                       ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoScrollbar |
                                       ImGuiWindowFlags_NoSavedSettings;
    if (ImGui::Begin("Set", nullptr, flags)) {
        // The order matters: the step panel and the context menu may raise create_requested, and
        // draw_create_dialog, running last, opens the dialog in the same frame. It also runs
        // outside their child window and popup, so OpenPopup and BeginPopupModal see the same ID
        // stack.
        draw_patch_area();
        draw_step_panel();
        draw_context_menu();
        draw_create_dialog();
    }
    // ImGui wants End after every Begin, also when Begin returned false.
    ImGui::End();
}

void kvn_set::draw_patch_area() {
    // Height kept free for the step panel: the negative child height below leaves two rows of
    // frames at the window's bottom.
    const float panel_height = ImGui::GetFrameHeightWithSpacing() * 2.0f;
    ImGui::BeginChild("set_patches", ImVec2(0.0f, -panel_height), true);
    const ImVec2 start = ImGui::GetCursorPos();
    // The canvas fills the whole child; the floor of 1 is there because ImGui rejects an invisible
    // button with a zero side. The cursor then goes back to start, so the panels are laid out over
    // it.
    ImGui::InvisibleButton("##set_canvas", ImVec2(std::max(ImGui::GetContentRegionAvail().x, 1.0f),
                                                  std::max(ImGui::GetContentRegionAvail().y, 1.0f)));
    imgui_drag_drop(nullptr, 0, true);
    ImGui::SetCursorPos(start);
    bool changed = false;
    // A copy: a panel may take its patch out of the list.
    const std::vector<kvn_wptr<kvn_patch>> shown = patches;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        // A patch that is gone yields null and is skipped. With |= the remaining panels are still
        // drawn after one reports a change, and all changes of a frame share one undo step.
        if (kvn_patch* patch = shown[i].target()) changed |= patch->draw_panel(static_cast<int>(i) == current_position);
    }
    if (changed) record_undo_step();
    ImGui::EndChild();
}

void kvn_set::draw_step_panel() {
    if (track_count_texts.empty()) build_track_count_texts();
    ImGui::BeginChild("set_panel", ImVec2(0.0f, 0.0f), false, ImGuiWindowFlags_NoScrollbar);
    for (std::size_t i = 0; i < step_buttons.size(); ++i) {
        if (i > 0) ImGui::SameLine();
        kvn_button& button = *step_buttons[i];
        if (button.draw_imgui(wxString::Format("%u", button.get_id()), {-1.0, -1.0}))
            trigger_patch(t_widget_notification{static_cast<float>(i), 0.0f, 0.0f, 1.0f});
    }
    ImGui::SameLine();
    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x * 0.5f);
    const std::string preview =
        track_count_choice < static_cast<int>(track_count_texts.size())
            ? std::string(track_count_texts[static_cast<std::size_t>(track_count_choice)].utf8_str())
            : std::string();
    if (ImGui::BeginCombo("##layermanager/patchnum", preview.c_str())) {
        for (std::size_t i = 0; i < track_count_texts.size(); ++i) {
            if (ImGui::Selectable(track_count_texts[i].utf8_str(), static_cast<int>(i) == track_count_choice))
                track_count_choice = static_cast<int>(i);
        }
        ImGui::EndCombo();
    }
    ImGui::SameLine();
    // The choice counts from zero while the request takes a number of tracks: choice 0 asks for 1,
    // choice 3 for 4.
    if (ImGui::Button(set_window_label("Create Patch", "##layermanager/createtext").c_str()))
        request_create_with(track_count_choice + 1);
    ImGui::EndChild();
}

void kvn_set::draw_context_menu() {
    if (ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows) && ImGui::IsMouseReleased(ImGuiMouseButton_Right))
        ImGui::OpenPopup("set_contxt");
    if (ImGui::BeginPopup("set_contxt")) {
        if (ImGui::MenuItem(translate("Create Patch").utf8_str())) request_create_with(track_count_choice + 1);
        if (ImGui::MenuItem(translate("Clear").utf8_str())) clear();
        ImGui::EndPopup();
    }
}

void kvn_set::draw_create_dialog() {
    const float s = get_dpi_scale();
    kvn_patch* templ = patch_count() > 0 ? current_patch() : nullptr;
    // Built anew each frame because the wording depends on templ. OpenPopup and BeginPopupModal
    // must get the same string, since ImGui finds the popup by its hash.
    const std::string dialog_title =
        std::string(translate(templ ? "Replace Or Create New Patch?" : "Enter Patch Name").utf8_str()) +
        "##set_create_dialog";
    if (create_requested) {
        create_requested = false;
        ImGui::OpenPopup(dialog_title.c_str());
        create_dialog_open = true;
        create_replace = false;
        // Without a template name the field proposes the current number of patches, such as "4"
        // with four of them.
        const std::string name =
            template_name.empty() ? std::to_string(patch_count()) : std::string(template_name.utf8_str());
        // strncpy fills the rest with zeros and leaves the last byte alone, so a long name is cut
        // short.
        std::strncpy(create_name.data(), name.c_str(), create_name.size() - 1);
        ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    }
    if (!ImGui::BeginPopupModal(dialog_title.c_str(), nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
    if (templ) {
        // Refreshed in each frame the dialog is open, so that create_patch starts from the current
        // patch's settings on OK.
        template_name = templ->get_title();
        template_fade_mode = templ->get_fade_mode();
        template_fade_in_time = templ->get_fade_in_time();
        template_sequel = templ->is_sequel();
        ImGui::TextUnformatted(translate("Replace or New?").utf8_str());
        ImGui::SetNextItemWidth(200.0f * s + ImGui::GetStyle().ItemSpacing.x);
        int type = create_replace ? 1 : 0;
        const std::string items[] = {std::string(translate("New").utf8_str()),
                                     std::string(translate("Replace").utf8_str())};
        if (ImGui::BeginCombo("##create_type", items[type].c_str())) {
            for (int i = 0; i < 2; ++i) {
                if (ImGui::Selectable(items[i].c_str(), i == type)) create_replace = i == 1;
            }
            ImGui::EndCombo();
        }
    } else {
        ImGui::TextUnformatted(translate("New patch name:").utf8_str());
        create_replace = false;
    }
    if (ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
    if (!create_replace) {
        ImGui::InputText("##preset_name", create_name.data(), create_name.size());
    } else {
        ImGui::SetNextItemWidth(100.0f * s);
        ImGui::DragInt("##replace_id_1", &replace_position, 1.0f, 1, std::max(patch_count(), 1), "%d");
        ImGui::SameLine();
        ImGui::SetNextItemWidth(100.0f * s);
        // Positions here count from 1. An entry of 9 with five patches becomes 5; the inner max
        // keeps clamp's bounds in order when there are no patches.
        if (ImGui::InputInt("##replace_id_2", &replace_position, 1, 100))
            replace_position = std::clamp(replace_position, 1, std::max(patch_count(), 1));
    }
    if (ImGui::Button(set_window_label("OK", "##set_create_ok").c_str(), ImVec2(100.0f * s, 0.0f))) {
        // create_new makes nothing for an empty name and create_replacing nothing for a position
        // without a patch; the dialog closes either way.
        if (create_replace)
            create_replacing(create_track_count, replace_position);
        else
            create_new(create_track_count, wxString::FromUTF8(create_name.data()));
        create_dialog_open = false;
        ImGui::CloseCurrentPopup();
    }
    ImGui::SameLine();
    if (ImGui::Button(set_window_label("Cancel", "##set_create_cancel").c_str())) {
        create_dialog_open = false;
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}
