// The track's cell in the Tracks panel: a framed child window with the
// fader, the composited picture, the crossfade toggle and the wipe choice.
#include <imgui.h>

#include <algorithm>
#include <cstdint>

#include "clips/tracks/kvn_track.h"
#include "clips/tracks/kvn_track_services.h"
#include "clips/tracks/kvn_trackmanager.h"
#include "foundation/report/kvn_translation.h"

namespace {

const ImVec4 track_cell_active_bg(0.3f, 0.0f, 0.0f, 1.0f);
const ImVec4 track_cell_bg(0.25f, 0.25f, 0.25f, 1.0f);
// The room the crossfade toggle's row keeps below the picture.
constexpr float track_cell_toggle_row = 18.0f;

// ImGui reads a size of 0 as "fill the parent": a cell is at least one
// pixel each way.
ImVec2 track_cell_size(std::pair<double, double> size) {
    return ImVec2(std::max(1.0f, static_cast<float>(size.first)), std::max(1.0f, static_cast<float>(size.second)));
}

}  // namespace

bool kvn_track::draw_imgui(const wxString& label, std::pair<double, double> size) {
    ImGui::PushStyleColor(ImGuiCol_ChildBg, owner.is_active_track(this) ? track_cell_active_bg : track_cell_bg);
    const ImVec2 cell = track_cell_size(size);
    const bool visible = ImGui::BeginChild(translate(label).utf8_str(), cell, true,
                                           ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    if (visible) {
        if (ImGui::IsWindowHovered()) owner.set_active_track(kvn_wptr<kvn_track>(this));
        draw_cell_contents(label, cell.y);
    }
    ImGui::EndChild();
    ImGui::PopStyleColor();
    return visible;
}

void kvn_track::draw_cell_contents(const wxString& label, float cell_height) {
    const auto [w, h] = services.render_size();
    if (w <= 0 || h <= 0) return;
    const ImGuiStyle& style = ImGui::GetStyle();
    const float s = ImGui::GetFrameHeight() + style.FramePadding.y;
    const float p =
        ImGui::GetWindowContentRegionMax().x - ImGui::GetWindowContentRegionMin().x - s - style.ItemSpacing.x;
    const float q = p * static_cast<float>(h) / static_cast<float>(w);
    if (!(p > 0.0f && q > 0.0f)) return;

    ImGui::SetCursorPosY((cell_height - q - track_cell_toggle_row - style.ItemSpacing.y) * 0.5f);
    // A change reaches the track through the Fader's notification. The
    // route handle beside the fader is the track's: the track holds the
    // routes (the show file keeps them with it), and its screen rectangle
    // is where a route's wire ends.
    const ImVec2 fader_corner = ImGui::GetCursorScreenPos();
    Fader.draw_imgui_value("##slider_track_fade", {s, q}, false);
    draw_wire_handle(fader_corner.x + 4.0f, fader_corner.y + 4.0f);
    ImGui::SameLine();

    const ImVec2 picture = ImGui::GetCursorPos();
    ImGui::Image(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(get_output_texture())), ImVec2(p, q),
                 ImVec2(0.0f, 1.0f), ImVec2(1.0f, 0.0f), ImVec4(1.0f, 1.0f, 1.0f, 1.0f),
                 ImVec4(0.0f, 0.0f, 0.0f, 0.0f));
    ImGui::SetCursorPos(picture);
    ImGui::InvisibleButton(label.utf8_str(), ImVec2(p, q));
    imgui_drag_drop({}, 0, false);

    if (Crossfade.draw_imgui("##fade", {-1.0, -1.0})) owner.set_crossfade_member(this, is_crossfade_on());
    ImGui::SameLine();
    ImGui::PushItemWidth(p);
    if (Mode.draw_imgui("##wipe_modes")) needs_wipe_shader = true;
    ImGui::PopItemWidth();
}
