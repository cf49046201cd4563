// The Preload panel's pop-ups: "Import Multiple Clips" when gathered files
// would land on places with media, and "Loading Preload Media" while many
// loads are waiting.
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdio>
#include <string>

#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/report/kvn_translation.h"
#include "preload/kvn_preloadbank.h"
#include "preload/kvn_preloadbank_services.h"

namespace {

// ImGui hides the part from "##" on but hashes the whole label, so the id keeps apart widgets that
// show the same word, such as the two Cancel buttons. The translated text is part of that hash: a
// popup must be opened and begun with the same string.
std::string preloadbank_label(const char* text, const char* id) { return std::string(translate(text).utf8_str()) + id; }

// The "Reset values" / "Keep values" choice lasts for the program run.
int preloadbank_keep_choice = 0;

}  // namespace

void kvn_preloadbank::draw_panel() {
    import_multiple_clips_dialog();
    draw_progress_popup();
}

void kvn_preloadbank::import_multiple_clips_dialog() {
    const std::string title = preloadbank_label("Import Multiple Clips", "##preloadbank/import");
    // The choice is made once per import: import_popup_open keeps later frames from testing and
    // opening again. Without a conflict the files are queued at once with keep 0, whatever the
    // radio buttons last said.
    if (import_pending && !import_popup_open) {
        if (import_conflicts()) {
            ImGui::OpenPopup(title.c_str());
            import_popup_open = true;
        } else {
            finish_import(true, 0);
            ImGui::ClearDragDrop();
        }
    }
    if (!import_popup_open) return;
    if (!ImGui::BeginPopupModal(title.c_str(), nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
        // Closed some other way: as Cancel, so that the pending loads go on.
        finish_import(false, 0);
        return;
    }
    draw_import_popup();
    // Due only because BeginPopupModal returned true; the early return above must not reach it.
    ImGui::EndPopup();
}

void kvn_preloadbank::draw_import_popup() {
    ImGui::TextUnformatted(translate("Start Loading at Index").utf8_str());
    ImGui::SameLine();
    ImGui::SetNextItemWidth(80.0f);
    // The user sees place numbers: import_start 4 shows as 5, and set_import_start_number takes
    // the edited number back in that form.
    int number = import_start + 1;
    if (ImGui::InputInt("##Start_Index", &number, 1, 100)) set_import_start_number(number);
    ImGui::Separator();
    ImGui::TextUnformatted(translate("Preload Settings:").utf8_str());
    // The buttons write 0 or 1 straight into the choice, which Ok passes on as keep.
    ImGui::RadioButton(preloadbank_label("Reset values", "##preloadbank/reset").c_str(), &preloadbank_keep_choice, 0);
    ImGui::SameLine();
    ImGui::RadioButton(preloadbank_label("Keep values", "##preloadbank/keep").c_str(), &preloadbank_keep_choice, 1);
    ImGui::NewLine();
    ImGui::Separator();
    if (ImGui::Button(preloadbank_label("Ok", "##preloadbank/ok").c_str(), ImVec2(80.0f, 0.0f))) {
        finish_import(true, preloadbank_keep_choice);
        ImGui::CloseCurrentPopup();
    }
    ImGui::SameLine();
    if (ImGui::Button(preloadbank_label("Cancel", "##preloadbank/cancelimport").c_str(), ImVec2(80.0f, 0.0f))) {
        finish_import(false, 0);
        ImGui::CloseCurrentPopup();
    }
}

void kvn_preloadbank::draw_progress_popup() {
    const std::string title = preloadbank_label("Loading Preload Media", "##preloadbank/progress");
    // The total is taken once, when the popup opens, and doubles as the flag that it is open. With
    // 17 loads waiting it opens, and it then stays while the count falls below the threshold,
    // until none is left.
    if (progress_total_ == 0 && pending.size() > progress_threshold) {
        progress_total_ = pending.size();
        ImGui::OpenPopup(title.c_str());
    }
    if (progress_total_ == 0) return;
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(300.0f * get_dpi_scale(), 0.0f));
    if (!ImGui::BeginPopupModal(title.c_str(), nullptr, ImGuiWindowFlags_NoResize)) {
        // A zero total lets the next frame open the popup again if more than the threshold still
        // wait.
        progress_total_ = 0;
        return;
    }
    if (pending.empty()) {
        progress_total_ = 0;
        ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
        return;
    }
    // The total cannot be 0 here. With 20 at the start and 5 left the bar stands at 0.75.
    const float done = 1.0f - static_cast<float>(pending.size()) / static_cast<float>(progress_total_);
    char overlay[128];
    std::snprintf(overlay, sizeof overlay, "%s %zu", translate("Preloads left:").utf8_str().data(), pending.size());
    ImGui::ProgressBar(done, ImVec2(-1.0f, 0.0f), overlay);
    if (ImGui::Button(preloadbank_label("Cancel", "##preloadbank/cancelloading").c_str(), ImVec2(-1.0f, 0.0f))) {
        cancel_pending_loads();
        progress_total_ = 0;
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}
