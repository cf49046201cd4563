/*
 * Draws a clickable rectangle in the style's button colour and reports the press. Layout comes
 * first, then ImGui's button behaviour, whose hover and hold results choose the colour, and last
 * the fill, the navigation highlight and the border. No state is kept here between calls.
 */
#include "imgui/values/kvn_imgui_swatch_button.h"

#include <imgui_internal.h>

namespace {

constexpr float swatch_inset_px = 0.75f;

// Held with the pointer moved off the button gives the plain colour again, not the active one.
ImGuiCol swatch_colour_of(bool hovered, bool held) {
    if (held && hovered) return ImGuiCol_ButtonActive;
    if (hovered) return ImGuiCol_ButtonHovered;
    return ImGuiCol_Button;
}

}  // namespace

bool kvn_imgui_swatch_button(const char* id, ImVec2 size, float checkerboard_step) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems) return false;
    const ImGuiID item_id = window->GetID(id);
    const ImGuiStyle& style = ImGui::GetStyle();
    const float frame_height = ImGui::GetFrameHeight();
    if (size.x == 0.0f) size.x = frame_height;
    if (size.y == 0.0f) size.y = frame_height;

    const ImVec2 at = window->DC.CursorPos;
    const ImRect bb(at, ImVec2(at.x + size.x, at.y + size.y));
    ImGui::ItemSize(bb, frame_height <= size.y ? style.FramePadding.y : 0.0f);
    // ItemSize has already moved the cursor, so a clipped item still takes up its room in the
    // layout.
    if (!ImGui::ItemAdd(bb, item_id)) return false;

    bool hovered = false;
    bool held = false;
    const bool pressed = ImGui::ButtonBehavior(bb, item_id, &hovered, &held);
    const ImVec4 colour = ImGui::GetStyleColorVec4(swatch_colour_of(hovered, held));
    const ImU32 fill = ImGui::GetColorU32(colour);

    ImRect inner = bb;
    // A negative amount shrinks the rectangle on every side: a 20 x 20 button gets an 18.5 x 18.5
    // fill.
    inner.Expand(-swatch_inset_px);
    if (colour.w > 0.0f && colour.w < 1.0f) {
        ImGui::RenderColorRectWithAlphaCheckerboard(window->DrawList, inner.Min, inner.Max, fill, checkerboard_step,
                                                    ImVec2(-swatch_inset_px, -swatch_inset_px), style.FrameRounding);
    } else {
        window->DrawList->AddRectFilled(inner.Min, inner.Max, fill, style.FrameRounding);
    }
    ImGui::RenderNavHighlight(bb, item_id);
    // The border follows the outer rectangle, and a colour with alpha 0 gets none.
    if (style.FrameBorderSize > 0.0f && colour.w > 0.0f) ImGui::RenderFrameBorder(bb.Min, bb.Max, style.FrameRounding);
    return pressed;
}
