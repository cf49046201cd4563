#include <cmath>

#include "imgui/items/kvn_imgui_vertical_item.h"
#include "imgui/values/kvn_imgui_value_sliders.h"

namespace {

constexpr ImU32 needle_colour = 0xFF0000FF;  // opaque red
constexpr float needle_thickness = 2.0f;
constexpr float needle_length = 0.3f;  // of the item's width and height

}  // namespace

bool kvn_imgui_needle_knob(const char* label, float radius, float* value, float minimum, float maximum) {
    kvn_imgui_vertical_item item;
    if (!item.begin(label, ImVec2(2.0f * radius, 2.0f * radius))) return false;
    item.draw_frame();

    ImRect grab;
    const bool changed = item.behave(value, minimum, maximum, "", ImGuiSliderFlags_None, 1.0f, &grab);
    if (changed) item.mark_edited();
    if (grab.Max.y > grab.Min.y) {
        // y upwards: 0.5 points up, the ends 18 degrees either side of straight down
        const float angle = (0.95f - 0.9f * *value) * 2.0f * IM_PI - 0.5f * IM_PI;
        const ImRect& frame = item.frame();
        const ImVec2 centre = frame.GetCenter();
        const ImVec2 tip(centre.x + std::cos(angle) * needle_length * frame.GetWidth(),
                         centre.y - std::sin(angle) * needle_length * frame.GetHeight());
        item.window()->DrawList->AddLine(centre, tip, needle_colour, needle_thickness);
    }
    return changed;
}
