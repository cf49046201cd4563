// The Playlist tab's drawing: the grids' windows side by side above the
// settings panel, and the toolbar each grid draws at its top.
#include <imgui.h>
#include <wx/intl.h>

#include <array>
#include <tuple>

#include "playlist/grid/kvn_playlistcontainer.h"
#include "playlist/kvn_playlist.h"

namespace {
// The settings panel's part of the height: of 1000 pixels the grids get 650 and the panel 350.
constexpr float panel_share = 0.35f;
}  // namespace

void kvn_playlist::draw_panel(const kvn_rect& imgui_rect) {
    const float width = imgui_rect.x2 - imgui_rect.x1;
    const float height = imgui_rect.y2 - imgui_rect.y1;
    // Without a grid there is nothing to show, and the width below would be divided by zero.
    if (width <= 0.0f || height <= 0.0f || containers.empty()) return;
    const float grids_height = height * (1.0f - panel_share);
    // Equal shares: three grids in 1200 pixels are 400 wide and start at offsets 0, 400 and 800.
    const float grid_width = width / static_cast<float>(containers.size());
    constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                       ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                                       ImGuiWindowFlags_NoSavedSettings;
    constexpr ImGuiWindowFlags grid_flags = flags | ImGuiWindowFlags_HorizontalScrollbar;
    for (std::size_t i = 0; i < containers.size(); ++i) {
        ImGui::SetNextWindowPos(ImVec2(imgui_rect.x1 + grid_width * static_cast<float>(i), imgui_rect.y1));
        ImGui::SetNextWindowSize(ImVec2(grid_width, grids_height));
        // ImGui tells windows apart by name, so the index gives each grid its own window and
        // scroll position.
        const std::string name = "playlist_grid_" + std::to_string(i);
        if (ImGui::Begin(name.c_str(), nullptr, grid_flags)) containers[i]->draw_table();
        // ImGui wants End for each Begin, even when Begin returned false and the table was
        // skipped.
        ImGui::End();
    }
    ImGui::SetNextWindowPos(ImVec2(imgui_rect.x1, imgui_rect.y1 + grids_height));
    ImGui::SetNextWindowSize(ImVec2(width, height - grids_height));
    // Pushed after the grid windows are done, so that only the panel gets the dark background.
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0.15f, 0.15f, 0.15f, 1.0f));
    if (ImGui::Begin("Panel", nullptr, flags)) {
        for (auto& grid : containers) {
            // Each grid with a last selected cell adds its settings to the one panel, in grid
            // order; a grid without one gives a null target and is passed over.
            kvn_playlistitem* last = grid->get_last_selected().target();
            if (last) last->draw_settings();
        }
    }
    ImGui::End();
    ImGui::PopStyleColor();
}

void kvn_playlist::draw_toolbar() {
    // active_grid() looks its index up with at(), which throws when no grid has it, so an active
    // grid is a precondition here.
    const kvn_playlistcontainer& grid = active_grid();
    const std::int32_t next = grid.get_cue_pointer() + 1;
    // The pointer counts from 0 and the button shows a number from 1. With 10 cues, pointer 9
    // shows 10, while pointer 10, past the last cue, and pointer -1 leave the button blank.
    go_to_cue_button.set_text(
        next >= 1 && next <= static_cast<std::int32_t>(grid.cue_count()) ? wxString::Format("%d", next) : wxString());
    const float width = ImGui::GetWindowWidth();
    // Read before the padding is pushed below, so the sizes derived from it follow the caller's
    // frame padding and not the 4 pixels set here.
    const float frame = ImGui::GetFrameHeight();
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(4.0f, 4.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(1.0f, 1.0f));
    // The colours pushed are popped even when the click switches the mode.
    const bool red = rehearsal_mode;
    if (red) {
        ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.6f, 0.0f, 0.0f, 1.0f));
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.6f, 0.0f, 0.0f, 1.0f));
        ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(0.6f, 0.0f, 0.0f, 1.0f));
    }
    const wxString rehearsal = wxGetTranslation("Rehearsal Mode") + "##558";
    if (ImGui::Button(rehearsal.utf8_str(), ImVec2(width * 0.8f, 0.0f))) rehearsal_mode = !rehearsal_mode;
    if (red) ImGui::PopStyleColor(3);
    ImGui::SameLine();
    float percent = zoom * 100.0f;
    ImGui::SetNextItemWidth(std::max(width * 0.2f - 2.0f, 10.0f));
    // percent is a local copy, so the zoom changes only when the slider reports a change, and then
    // through the clamping setter.
    if (ImGui::SliderFloat("##slider_ui_playlist_zoom", &percent, 20.0f, 100.0f, "%.0f%%")) set_zoom_percent(percent);
    // Two labels around a middle field two frames wide, with two 1-pixel gaps: at width 500 and
    // frame 20 each label gets 229, and 229 + 1 + 40 + 1 + 229 = 500.
    const float half = (width - 2.0f * frame - 2.0f) / 2.0f;
    last_cue_label.draw_imgui("last_cue", {half, 2.0 * frame});
    ImGui::SameLine();
    // While time code arrives it shows above the cue number.
    if (timecode_label.get_text().empty()) {
        go_to_cue_button.draw_imgui("go_to_cue", {2.0 * frame, 2.0 * frame});
    } else {
        // The group makes the two stacked fields one item, so the SameLine after it places the
        // next cue's label to the right of both.
        ImGui::BeginGroup();
        timecode_label.draw_imgui("timecode", {2.0 * frame, frame});
        go_to_cue_button.draw_imgui("go_to_cue", {2.0 * frame, frame});
        ImGui::EndGroup();
    }
    ImGui::SameLine();
    next_cue_label.draw_imgui("next_cue", {half, 2.0 * frame});
    // Six square buttons and seven 1-pixel gaps lie between and beside the two time labels: at
    // width 500 and frame 20 each label gets 186.5.
    const float third = (width - 6.0f * (frame + 1.0f) - 1.0f) / 2.0f;
    remaining_time_label.draw_imgui("remaining", {third, frame});
    // The symbols in black; the pause bars turn red while paused.
    const std::array<std::tuple<kvn_button*, const char*, transport>, 6> buttons{{
        {&step_first_button, "playlist_gofirst", transport::go_to_start},
        {&step_prev_button, "playlist_goprev", transport::go_to_previous},
        {&play_button, "playlist_play", transport::play},
        {&skip_to_next_button, "playlist_skipttonext", transport::skip_to_next},
        {&pause_button, "playlist_pause", transport::pause},
        {&step_next_button, "playlist_gonext", transport::go_to_next},
    }};
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.0f, 0.0f, 0.0f, 1.0f));
    for (const auto& [button, label, action] : buttons) {
        ImGui::SameLine();
        // A click runs the transport at once, in the middle of drawing, so the time label after
        // the buttons can already show the new state.
        if (button->draw_imgui(label, {frame, frame})) transport_pressed(action);
    }
    ImGui::PopStyleColor();
    ImGui::SameLine();
    next_cue_time_label.draw_imgui("next_time", {third, frame});
    // Takes back the padding and spacing pushed at the top; an early return added in between would
    // leave them on ImGui's stack.
    ImGui::PopStyleVar(2);
}
