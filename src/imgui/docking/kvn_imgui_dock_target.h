// Where a panel of a dock space belongs: the dock layer's node that a dock
// id stands for.
//
// GUI thread only, with a current ImGui context.
#pragma once
#include <imgui.h>

// For a split node: the central node of its dock space (or, when none
// carries the central flag, the space's last focused node). An unknown or
// unsplit node gives the id itself.
ImGuiID imgui_resolve_dock_node_id(ImGuiID node_id);
