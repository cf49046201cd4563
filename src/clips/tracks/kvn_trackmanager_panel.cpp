// The Tracks panel: the track manager's window with every track's cell.
#include <imgui.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "clips/tracks/kvn_track.h"
#include "clips/tracks/kvn_track_services.h"
#include "clips/tracks/kvn_trackmanager.h"
#include "clips/tracks/kvn_tracks_grid.h"

namespace {

const ImVec4 trackpanel_background(0.15f, 0.15f, 0.15f, 1.0f);
constexpr ImGuiWindowFlags trackpanel_window_flags = ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;
constexpr ImGuiWindowFlags trackpanel_grid_flags = ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;

}  // namespace

void kvn_trackmanager::draw() {
    // A tab not shown draws no cells: they would still take the pointer
    // (and make their track active) over the panel that is shown.
    draw_in_window(trackpanel_window_flags, trackpanel_background, [this] { draw_tracks_grid(); });
}

void kvn_trackmanager::draw_tracks_grid() {
    for (const kvn_wptr<kvn_track>& track : tracks) track.get();  // a missing track throws "Null pointer"

    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 padding = style.WindowPadding;
    const ImVec2 spacing = style.ItemSpacing;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, 0.0f));

    const auto [render_w, render_h] = services.render_size();
    const kvn_tracks_grid grid =
        kvn_tracks_grid::compute(track_count(), static_cast<float>(render_w), static_cast<float>(render_h),
                                 ImGui::GetContentRegionAvail(), padding, spacing);
    if (grid.has_room()) {
        const ImVec2 cursor = ImGui::GetCursorPos();
        ImGui::SetCursorPos(ImVec2(cursor.x + grid.offset.x, cursor.y + grid.offset.y));
    }
    // ImGui reads a size of 0 as "fill the window".
    ImGui::BeginChild("tracks_container", ImVec2(std::max(grid.size.x, 1.0f), std::max(grid.size.y, 1.0f)), false,
                      trackpanel_grid_flags);
    if (grid.has_room()) {
        const double cell_w = std::max(grid.tile - spacing.x, 1.0f);
        const double cell_h = std::max(grid.tile * grid.shape - spacing.y, 1.0f);
        for (int i = 0; i < track_count(); ++i) {
            ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, spacing);
            ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, padding);
            if (i % grid.columns != 0) ImGui::SameLine(0.0f, -1.0f);
            tracks[static_cast<std::size_t>(i)]->draw_imgui("track_" + std::to_string(i), {cell_w, cell_h});
            ImGui::PopStyleVar(2);
        }
    }
    ImGui::EndChild();
    ImGui::PopStyleVar(2);
}
