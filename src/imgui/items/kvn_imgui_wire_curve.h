// The curved wire that connects two points on screen (route wires, the
// audio routing's patch cables). GUI thread, inside an ImGui frame.
#pragma once
#include <array>

#include <imgui.h>

// A cubic curve of thickness 2 from p1 to p2 that leaves p1 towards the
// left and arrives at p2 from the right; the further apart the points, the
// wider the bow. Nothing for a colour with alpha 0.
void draw_wire_curve(ImDrawList* draw_list, const ImVec2& p1, const ImVec2& p2, ImU32 colour);
// The curve's two control points for p1 and p2: p1 moved left and p2
// moved right by the bow (half of dx when p1 lies right of p2, a fifth of
// |dx| when left of it, plus a tenth of |dy| and 10).
std::array<ImVec2, 2> wire_curve_controls(const ImVec2& p1, const ImVec2& p2);
