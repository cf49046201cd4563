// Activation and frame colour of the program's own slider-like items: a
// click while hovered or navigation activation makes the item active and
// focused, focuses its window and claims the navigation directions up and
// down for it.
//
// GUI thread only, inside an ImGui frame and window.
#pragma once
#include <imgui.h>
#include <imgui_internal.h>

// True when the item is clicked while hovered or activated by navigation.
bool kvn_imgui_activation_requested(ImGuiID id, bool hovered);
// Makes the item active and focused, as described above.
void kvn_imgui_activate_item(ImGuiID id, ImGuiWindow* window);

// The frame colour of an item: FrameBgActive while active, FrameBgHovered
// while hovered, else FrameBg.
ImU32 kvn_imgui_frame_colour(ImGuiID id, bool hovered);
