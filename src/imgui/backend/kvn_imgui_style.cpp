/*
 * Rebuilds the current context's style from the library's defaults: dark colours first, then the
 * program's sizes, the DPI scaling, and the greys over the dark colours. The order matters,
 * because scaling multiplies whatever sizes are set at that moment. Since the style is reset
 * first, a second call with another scale does not compound the first.
 */
#include "imgui/backend/kvn_imgui_style.h"

#include <imgui.h>

namespace {

// A grey with alpha 255: ImGui saturates it to fully opaque, and it stays
// opaque where ImGui fades colours by the style's alpha.
ImVec4 opaque_grey(float level) { return ImVec4(level, level, level, 255.0f); }

void set_sizes(ImGuiStyle& style) {
    style.WindowRounding = 4.0f;
    style.WindowBorderSize = 1.0f;
    style.FrameBorderSize = 1.0f;
    style.ScrollbarSize = 16.0f;
    style.ScrollbarRounding = 0.0f;
    style.FramePadding.y = 0.0f;
    style.ItemInnerSpacing.y = 4.0f;
    style.GrabMinSize = 12.0f;
}

void set_colours(ImGuiStyle& style) {
    constexpr float dark = 80.0f / 256.0f;
    constexpr float middle = 100.0f / 256.0f;
    constexpr float grab = 130.0f / 256.0f;
    constexpr float light = 140.0f / 256.0f;
    constexpr float lightest = 160.0f / 256.0f;
    ImVec4* colours = style.Colors;
    colours[ImGuiCol_WindowBg] = opaque_grey(0.0f);
    colours[ImGuiCol_TitleBg] = opaque_grey(dark);
    colours[ImGuiCol_TitleBgActive] = opaque_grey(middle);
    colours[ImGuiCol_TitleBgCollapsed] = opaque_grey(dark);
    colours[ImGuiCol_MenuBarBg] = opaque_grey(light);
    colours[ImGuiCol_ScrollbarBg] = opaque_grey(dark);
    colours[ImGuiCol_ScrollbarGrab] = opaque_grey(grab);
    colours[ImGuiCol_ScrollbarGrabHovered] = opaque_grey(light);
    colours[ImGuiCol_ScrollbarGrabActive] = opaque_grey(light);
    colours[ImGuiCol_Button] = opaque_grey(middle);
    colours[ImGuiCol_ButtonHovered] = opaque_grey(light);
    colours[ImGuiCol_ButtonActive] = opaque_grey(lightest);
}

}  // namespace

void imgui_set_style(float dpi_scale) {
    ImGuiStyle& style = ImGui::GetStyle();
    style = ImGuiStyle();
    ImGui::StyleColorsDark(&style);
    set_sizes(style);
    // Comes after set_sizes so that the program's sizes grow too: at scale 1.5 the scrollbar's 16
    // pixels become 24.
    style.ScaleAllSizes(dpi_scale);
    // ImGui windows are drawn square-cornered whatever the scale.
    style.WindowRounding = 0.0f;
    set_colours(style);
    // The threshold belongs to the IO state, not the style, so ScaleAllSizes does not reach it; at
    // scale 2 it is 6 pixels.
    ImGui::GetIO().MouseDragThreshold = 3.0f * dpi_scale;
}
