/*
 * Sets the window's font scale and pushes the scaled style values on construction, and undoes both
 * on destruction. The font scale belongs to the current window, so the scope must end in the
 * window it started in.
 */
#include "imgui/items/kvn_imgui_zoom_scope.h"

namespace {

// Must equal the number of PushStyleVar calls in the constructor; otherwise the destructor leaves
// entries on the style stack or pops someone else's.
constexpr int zoom_scope_style_count = 8;

ImVec2 zoom_scope_scaled(const ImVec2& value, float zoom) { return ImVec2(value.x * zoom, value.y * zoom); }

}  // namespace

kvn_imgui_zoom_scope::kvn_imgui_zoom_scope(float zoom) : global_scale_(ImGui::GetIO().FontGlobalScale) {
    // A copy from before the pushes, so each value is scaled once: frame padding (4, 3) at zoom
    // 1.5 becomes (6, 4.5).
    const ImGuiStyle kept = ImGui::GetStyle();
    ImGui::SetWindowFontScale(zoom * global_scale_);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, zoom_scope_scaled(kept.WindowPadding, zoom));
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, zoom_scope_scaled(kept.FramePadding, zoom));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, zoom_scope_scaled(kept.ItemSpacing, zoom));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemInnerSpacing, zoom_scope_scaled(kept.ItemInnerSpacing, zoom));
    ImGui::PushStyleVar(ImGuiStyleVar_IndentSpacing, kept.IndentSpacing * zoom);
    ImGui::PushStyleVar(ImGuiStyleVar_ScrollbarSize, kept.ScrollbarSize * zoom);
    ImGui::PushStyleVar(ImGuiStyleVar_GrabMinSize, kept.GrabMinSize * zoom);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, kept.FrameBorderSize * zoom);
}

kvn_imgui_zoom_scope::~kvn_imgui_zoom_scope() {
    ImGui::PopStyleVar(zoom_scope_style_count);
    ImGui::SetWindowFontScale(global_scale_);
}
