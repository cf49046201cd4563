/*
 * Gives custom items the activation steps and frame colours of ImGui's own sliders, working
 * directly on the ImGui context.
 */
#include "imgui/items/kvn_imgui_item_activation.h"

bool kvn_imgui_activation_requested(ImGuiID id, bool hovered) {
    const ImGuiContext& g = *GImGui;
    return (hovered && g.IO.MouseClicked[0]) || g.NavActivateId == id || g.NavActivateInputId == id;
}

void kvn_imgui_activate_item(ImGuiID id, ImGuiWindow* window) {
    ImGuiContext& g = *GImGui;
    ImGui::SetActiveID(id, window);
    ImGui::SetFocusID(id, window);
    ImGui::FocusWindow(window);
    // Must follow SetActiveID, which clears the directions claimed by the previously active item.
    g.ActiveIdUsingNavDirMask |= (1 << ImGuiDir_Up) | (1 << ImGuiDir_Down);
}

ImU32 kvn_imgui_frame_colour(ImGuiID id, bool hovered) {
    // Active is tested first, so an item that is both active and hovered gets the active colour.
    return ImGui::GetColorU32(GImGui->ActiveId == id ? ImGuiCol_FrameBgActive
                              : hovered              ? ImGuiCol_FrameBgHovered
                                                     : ImGuiCol_FrameBg);
}
