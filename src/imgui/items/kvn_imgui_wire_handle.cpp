/*
 * Draws the marker as two paths in one colour: the filled arc that the state selects, then the
 * full outline.
 */
#include "imgui/items/kvn_imgui_wire_handle.h"

#include "foundation/desktop/kvn_layout_units.h"

namespace {

constexpr float handle_radius = 4.0f;  // times the DPI scale
constexpr float outline_thickness = 1.0f;
constexpr int state_incoming_only = 2;
constexpr int state_outgoing_only = 3;

}  // namespace

std::array<int, 2> kvn_imgui_wire_handle_steps(int state) {
    // Steps 3 to 9 run from 90 to 270 degrees; as y grows downwards, that goes from the bottom
    // over the left to the top.
    if (state == state_incoming_only) return {3, 9};
    if (state == state_outgoing_only) return {9, 15};
    return {0, 12};
}

void kvn_imgui_wire_handle(const ImVec2& centre, const std::array<float, 4>& colour, int state) {
    ImDrawList* list = ImGui::GetWindowDrawList();
    const float r = handle_radius * get_dpi_scale();
    const ImU32 packed = ImGui::ColorConvertFloat4ToU32(ImVec4(colour[0], colour[1], colour[2], colour[3]));
    const auto steps = kvn_imgui_wire_handle_steps(state);
    list->PathArcToFast(centre, r, steps[0], steps[1]);
    // Filling closes the arc with a straight edge and empties the path, so the outline below
    // starts afresh.
    list->PathFillConvex(packed);
    list->PathArcToFast(centre, r, 0, 12);
    list->PathStroke(packed, ImDrawFlags_None, outline_thickness);
}
