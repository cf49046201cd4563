#include "imgui/values/kvn_imgui_sensitivity_slider.h"

#include <imgui_internal.h>

#include <string>

namespace {

constexpr ImU32 sensitivity_level_colour = 0xFF00E1FF;
constexpr ImU32 sensitivity_threshold_colour = 0xFF747474;
constexpr ImU32 sensitivity_threshold_lit_colour = 0xFFB3B3B3;

// A hovered item that is clicked, or one that navigation activates, takes
// the mouse and the keyboard's up and down moves.
void sensitivity_activate(ImGuiID id, bool hovered, ImGuiWindow* window) {
    ImGuiContext& g = *GImGui;
    if (!((hovered && g.IO.MouseClicked[0]) || g.NavActivateId == id || g.NavActivateInputId == id)) return;
    ImGui::SetActiveID(id, window);
    ImGui::SetFocusID(id, window);
    ImGui::FocusWindow(window);
    g.ActiveIdUsingNavDirMask |= (1 << ImGuiDir_Up) | (1 << ImGuiDir_Down);
}

// Runs the vertical slider behaviour of one of the two items over area with
// the given minimum grab size; marks the item edited when it changed.
bool sensitivity_slide(ImGuiID id, const ImRect& area, float* v, float grab_size, ImRect* grab) {
    ImGuiStyle& style = ImGui::GetStyle();
    const float remembered = style.GrabMinSize;
    style.GrabMinSize = grab_size;
    const float lowest = 0.0f;
    const float highest = 1.0f;
    const bool changed =
        ImGui::SliderBehavior(area, id, ImGuiDataType_Float, v, &lowest, &highest, "", ImGuiSliderFlags_Vertical, grab);
    style.GrabMinSize = remembered;
    if (changed) ImGui::MarkItemEdited(id);
    return changed;
}

}  // namespace

bool kvn_imgui_sensitivity_slider(const char* label, const ImVec2& size, float* value, float* threshold, float level) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems) return false;
    ImGuiContext& g = *GImGui;
    const ImGuiStyle& style = g.Style;

    const ImRect box(window->DC.CursorPos, window->DC.CursorPos + size);
    const ImRect right_half(ImVec2(box.GetCenter().x, box.Min.y), box.Max);
    const float handle = size.x - 4.0f;

    const ImGuiID value_id = window->GetID(label);
    const std::string threshold_name = std::string(" ") + label + "_senseinility";
    const ImGuiID threshold_id = window->GetID(threshold_name.c_str());

    ImGui::ItemSize(box, style.FramePadding.y);
    if (!ImGui::ItemAdd(box, threshold_id)) return false;
    if (!ImGui::ItemAdd(box, value_id)) return false;

    const float handle_centre = box.Min.y + handle * 0.5f + (size.y - handle) * (1.0f - *threshold);
    const ImRect handle_rect(ImVec2(right_half.Min.x, handle_centre - handle * 0.5f),
                             ImVec2(right_half.Max.x, handle_centre + handle * 0.5f));
    const bool threshold_hovered = ImGui::ItemHoverable(handle_rect, threshold_id);
    const bool value_hovered = ImGui::ItemHoverable(box, value_id);
    sensitivity_activate(threshold_id, threshold_hovered, window);
    sensitivity_activate(value_id, value_hovered, window);

    ImRect value_grab;
    const bool value_changed = sensitivity_slide(value_id, box, value, handle, &value_grab);
    ImRect threshold_grab;
    sensitivity_slide(threshold_id, right_half, threshold, style.GrabMinSize, &threshold_grab);

    ImDrawList* draw_list = window->DrawList;
    const float level_height = size.y * level;
    const ImU32 frame_colour = ImGui::GetColorU32(g.ActiveId == value_id    ? ImGuiCol_FrameBgActive
                                                  : g.HoveredId == value_id ? ImGuiCol_FrameBgHovered
                                                                            : ImGuiCol_FrameBg);
    ImGui::RenderFrame(box.Min, ImVec2(box.Max.x, box.Max.y - level_height), frame_colour, true, style.FrameRounding);
    ImGui::RenderFrame(ImVec2(box.Min.x, box.Max.y - level_height), box.Max, sensitivity_level_colour, true,
                       style.FrameRounding);

    const bool threshold_lit = threshold_hovered || g.ActiveId == threshold_id;
    const ImU32 threshold_colour =
        ImGui::GetColorU32(threshold_lit ? sensitivity_threshold_lit_colour : sensitivity_threshold_colour);
    ImGui::RenderNavHighlight(box, threshold_id);
    ImGui::RenderFrame(ImVec2(box.Max.x - 3.0f, threshold_grab.GetCenter().y),
                       ImVec2(box.Max.x, box.Max.y - handle * 0.5f), threshold_colour, true, 0.0f);

    if (value_grab.Max.y > value_grab.Min.y) {
        draw_list->AddRectFilled(
            value_grab.Min, value_grab.Max,
            ImGui::GetColorU32(g.ActiveId == value_id ? ImGuiCol_SliderGrabActive : ImGuiCol_SliderGrab),
            style.GrabRounding);
    }
    if (threshold_grab.Max.y > threshold_grab.Min.y) {
        draw_list->AddTriangleFilled(ImVec2(right_half.Min.x, threshold_grab.GetCenter().y),
                                     ImVec2(box.Max.x, threshold_grab.Min.y), ImVec2(box.Max.x, threshold_grab.Max.y),
                                     threshold_colour);
    }
    return value_changed;
}
