/*
 * Shifts rectangles by the main viewport's work position, read anew on each call; sizes stay
 * unchanged.
 */
#include "imgui/backend/kvn_imgui_viewport.h"

ImVec2 imgui_window_pos() { return ImGui::GetMainViewport()->WorkPos; }

void rect_to_imgui_screen(float& x1, float& y1, float& x2, float& y2) {
    const ImVec2 origin = imgui_window_pos();
    x1 += origin.x;
    y1 += origin.y;
    x2 += origin.x;
    y2 += origin.y;
}
