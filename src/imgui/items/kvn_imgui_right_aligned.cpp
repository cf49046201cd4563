/*
 * Shifts the cursor right by the leftover room, which places an item of the given width flush
 * right.
 */
#include "imgui/items/kvn_imgui_right_aligned.h"

#include <imgui.h>

void imgui_same_line_right_aligned(float width) {
    ImGui::SameLine();
    const float room = ImGui::GetContentRegionAvail().x - width;
    if (room > 0.0f) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + room);
}
