// Canvas pixels to ImGui screen pixels: ImGui's main viewport begins at its
// work-area position.
//
// GUI thread only, with a current ImGui context.
#pragma once
#include <imgui.h>

// The work-area position of ImGui's main viewport.
ImVec2 imgui_window_pos();

// Adds that position to both corners of the rectangle (canvas pixels).
void rect_to_imgui_screen(float& x1, float& y1, float& x2, float& y2);
