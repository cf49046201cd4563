/*
 * Cuts the line into whole steps of at least 5 pixels and draws every second step as a dash,
 * shifted along the line by a phase taken from ImGui's clock.
 */
#include "imgui/items/kvn_imgui_dashed_line.h"

#include <imgui_internal.h>

#include <cmath>

namespace {

constexpr float dashed_line_dash_length = 5.0f;
constexpr double dashed_line_steps_per_second = 4.0;

}  // namespace

void kvn_imgui_draw_dashed_line(ImDrawList* draw_list, const ImVec2& start, const ImVec2& end, ImU32 colour,
                                float thickness) {
    if ((colour & IM_COL32_A_MASK) == 0) return;
    const ImVec2 span = end - start;
    const int points = static_cast<int>(std::sqrt(ImLengthSqr(span)) / dashed_line_dash_length);
    if (points < 2) return;
    const ImVec2 step = span / static_cast<float>(points);
    // Dash j at phase 2 lies where dash j + 2 lies at phase 0, so wrapping at 2 keeps the dashes
    // running evenly.
    const float phase = static_cast<float>(std::fmod(ImGui::GetTime() * dashed_line_steps_per_second, 2.0));
    for (int j = 0; j + 1 < points; j += 2) {
        const ImVec2 dash[2] = {start + step * (static_cast<float>(j) + phase),
                                start + step * (static_cast<float>(j + 1) + phase)};
        draw_list->AddPolyline(dash, 2, colour, ImDrawFlags_None, thickness);
    }
}
