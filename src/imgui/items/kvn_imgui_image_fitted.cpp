/*
 * Lays out one button item of the image size plus padding, then draws it from back to front:
 * frame, checkerboard, textured quad. The caller's quad is both input and output, so its corners
 * must be filled in again before each call.
 */
#include "imgui/items/kvn_imgui_image_fitted.h"

#include <imgui_internal.h>

#include <algorithm>

bool kvn_imgui_image_fitted(std::uint32_t texture_id, const ImVec2& size, std::span<ImVec2, 8> quad, int frame_padding,
                            const ImVec4& background) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems) return false;
    const ImGuiStyle& style = ImGui::GetStyle();

    const ImTextureID texture = reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(texture_id));
    // The id comes from the texture, so two buttons with the same texture need different ID scopes
    // around them.
    ImGui::PushID(texture);
    const ImGuiID id = window->GetID("#image");
    ImGui::PopID();

    const float fp = static_cast<float>(frame_padding);
    const ImVec2 padding = frame_padding >= 0 ? ImVec2(fp, fp) : style.FramePadding;
    const ImRect item(window->DC.CursorPos, window->DC.CursorPos + size + padding * 2.0f);
    ImGui::ItemSize(item);
    // A clipped item returns before the conversion below, so its corners stay in 0..1.
    if (!ImGui::ItemAdd(item, id)) return false;

    bool hovered = false;
    bool held = false;
    const bool pressed = ImGui::ButtonBehavior(item, id, &hovered, &held);
    ImGui::RenderNavHighlight(item, id);

    const ImU32 background_colour = ImGui::GetColorU32(background);
    // Rounding never exceeds the smaller padding, which keeps the rounded corners outside the
    // image area.
    const float rounding = std::max(0.0f, std::min(style.FrameRounding, std::min(padding.x, padding.y)));
    ImGui::RenderFrame(item.Min, item.Max, background_colour, true, rounding);

    const ImVec2 area_min = item.Min + padding;
    ImGui::RenderColorRectWithAlphaCheckerboard(window->DrawList, area_min, area_min + size, background_colour,
                                                std::max(size.x / 200.0f, 10.0f), ImVec2(0.0f, 0.0f));

    // With size.x 200 and area_min.x 30, a corner at 0.5 becomes 130. Entries 4 to 7 are texture
    // coordinates and stay as given.
    for (int i = 0; i < 4; ++i) quad[i] = ImVec2(quad[i].x * size.x + area_min.x, quad[i].y * size.y + area_min.y);
    window->DrawList->AddImageQuad(texture, quad[0], quad[1], quad[2], quad[3], quad[4], quad[5], quad[6], quad[7],
                                   IM_COL32_WHITE);
    return pressed;
}
