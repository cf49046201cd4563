// An ImGui child pane whose extent along one axis the user changes by
// dragging a handle bar at its far edge. The pane's extent is its base plus
// the divider's committed offset plus the running drag, kept within the
// limits every frame.
//
// GUI thread only, inside an ImGui window.
#pragma once
#include <imgui.h>

struct kvn_imgui_divider_state;

// Pixels along the divided axis. An upper limit of 0 means no upper bound.
struct kvn_imgui_divider_limits {
    float lower = 0.0f;
    float upper = 0.0f;
};

// Begins the child pane child_id at the cursor: vertical divides its height
// (the handle is a horizontal bar below the pane), otherwise its width; base
// is rounded to whole pixels. While the handle is hovered or held the main
// frame shows the sizing cursor of the axis; when that ends the drag is
// committed into the offset and the standard cursor comes back. When the
// limits leave the pane no room (base + offset at most 0 once clamped), the
// pane is begun with an extent of 1 pixel and true is returned. Otherwise
// answers what ImGui's child begin answered. The caller fills the pane and
// ends the child (ImGui::EndChild) whatever was returned.
bool kvn_imgui_divided_child(kvn_imgui_divider_state& state, kvn_imgui_divider_limits limits, const char* child_id,
                             float base, bool vertical, bool border, ImGuiWindowFlags child_flags);
