// The curved wire that connects two points on screen (route wires, the
// audio routing's patch cables). GUI thread, inside an ImGui frame.
#pragma once
#include <imgui.h>

// A cubic curve of thickness 2 from p1 to p2 that leaves p1 towards the
// left and arrives at p2 from the right; the further apart the points, the
// wider the bow. Nothing for a colour with alpha 0.
void draw_wire_curve(ImDrawList* draw_list, const ImVec2& p1, const ImVec2& p2, ImU32 colour);
