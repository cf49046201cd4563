// kvn_imgui_wire_handle: the round marker at a widget's route handle. Its
// filling tells which routes the widget has: state 2 (incoming only) fills
// the left half, state 3 (outgoing only) the right half, any other state
// the whole disc; the outline is always the full circle of radius 4 times
// the DPI scale.
//
// GUI thread only, inside an ImGui window.
#pragma once
#include <array>

#include <imgui.h>

void kvn_imgui_wire_handle(const ImVec2& centre, const std::array<float, 4>& colour, int state);

// The filled arc's steps on ImGui's twelve-step circle (step k points
// k x 30 degrees from +x towards +y): first and last step.
std::array<int, 2> kvn_imgui_wire_handle_steps(int state);
