/*
 * Combines ImGui's hover and capture state with the registry's active widget, read afresh on each
 * call.
 */
#include "editor/kvn_imgui_mouse_owner.h"

#include <imgui.h>

#include "widgets/addresses/kvn_widgetregistry.h"

namespace {
bool widget_holds_mouse(const kvn_widgetregistry* registry) { return registry && registry->active_widget; }
}  // namespace

bool kvn_imgui_owns_mouse(const kvn_widgetregistry* registry) {
    if (!ImGui::GetCurrentContext()) return false;
    // An active item, such as a slider being dragged, counts even when the pointer has left its
    // window.
    const bool over_imgui = ImGui::IsWindowHovered(ImGuiHoveredFlags_AnyWindow) || ImGui::IsAnyItemActive();
    return over_imgui && (ImGui::GetIO().WantCaptureMouse || widget_holds_mouse(registry));
}
