#include "imgui/items/kvn_imgui_wire_curve.h"

#include <cmath>

namespace {

constexpr float wire_curve_thickness = 2.0f;

}  // namespace

std::array<ImVec2, 2> wire_curve_controls(const ImVec2& p1, const ImVec2& p2) {
    const float dx = p1.x - p2.x;
    const float dy = p1.y - p2.y;
    // Half of dx when p1 lies right of p2, a fifth of |dx| when it lies
    // left of it, and a bow that grows with the height.
    const float right_bow = (std::fabs(dx) + dx) / 4.0f;
    const float left_bow = (std::fabs(dx) - dx) / 10.0f;
    const float height_bow = std::fabs(dy) / 10.0f + 10.0f;
    const float bow = right_bow + left_bow + height_bow;
    return {ImVec2(p1.x - bow, p1.y), ImVec2(p2.x + bow, p2.y)};
}

void draw_wire_curve(ImDrawList* draw_list, const ImVec2& p1, const ImVec2& p2, ImU32 colour) {
    if (!draw_list) return;
    const auto controls = wire_curve_controls(p1, p2);
    draw_list->AddBezierCubic(p1, controls[0], controls[1], p2, colour, wire_curve_thickness);
}
