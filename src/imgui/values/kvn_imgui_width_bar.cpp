/*
 * Draws a centred bar whose width follows the value, with the vertical slider behaviour doing the
 * editing.
 */
#include <cmath>

#include "imgui/items/kvn_imgui_vertical_item.h"
#include "imgui/values/kvn_imgui_value_sliders.h"

bool kvn_imgui_width_bar(const char* label, const ImVec2& size, float* value, float minimum, float maximum) {
    kvn_imgui_vertical_item item;
    if (!item.begin(label, size)) return false;
    item.draw_frame();

    ImRect grab;
    const bool changed = item.behave(value, minimum, maximum, "", ImGuiSliderFlags_None, 1.0f, &grab);
    if (changed) item.mark_edited();
    // The absolute value lets minimum and maximum come in either order; equal bounds give 0, which
    // the test below keeps out of the division.
    const float range = std::fabs(maximum - minimum);
    if (grab.Max.y > grab.Min.y && range > 0.0f) {
        const ImRect& frame = item.frame();
        const float half = frame.GetWidth() * 0.5f;
        // The gap on each side: with a frame 100 wide, a range of 10 and a value of 4 it is 50 -
        // 0.4 * 50 = 30, leaving a bar 40 wide.
        const float inset = half - (*value / range) * half;
        item.window()->DrawList->AddRectFilled(ImVec2(frame.Min.x + inset, frame.Min.y),
                                               ImVec2(frame.Max.x - inset, frame.Max.y), item.grab_colour(),
                                               GImGui->Style.GrabRounding);
    }
    return changed;
}
