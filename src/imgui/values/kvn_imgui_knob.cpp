#include <cmath>

#include "foundation/text/kvn_c_numeric_scope.h"
#include "imgui/items/kvn_imgui_vertical_item.h"
#include "imgui/values/kvn_imgui_slider_input.h"
#include "imgui/values/kvn_imgui_value_sliders.h"

namespace {

constexpr int knob_circle_segments = 48;

void knob_draw_disc(ImDrawList* draw_list, const ImVec2& centre, float radius, ImU32 fill) {
    draw_list->PathArcTo(centre, radius, 0.0f, 2.0f * IM_PI, knob_circle_segments);
    draw_list->PathFillConvex(fill);
    draw_list->PathArcTo(centre, radius, 0.0f, 2.0f * IM_PI, knob_circle_segments);
    draw_list->PathStroke(ImGui::GetColorU32(ImGuiCol_Border), ImDrawFlags_Closed, 1.0f);
}

void knob_fill_piece(ImDrawList* draw_list, const ImVec2& centre, float radius, float from, float to, int segments,
                     ImU32 colour) {
    draw_list->PathArcTo(centre, radius, from, to, segments);
    draw_list->PathLineTo(centre);
    draw_list->PathFillConvex(colour);
}

// The value's share of a turn, clockwise from 12 o'clock, in convex pieces.
// A value beyond the range (the wheel does not clamp) shows as its bound.
void knob_draw_sector(ImDrawList* draw_list, const ImVec2& centre, float radius, float share, ImU32 colour) {
    const float t = ImClamp(share, 0.0f, 1.0f);
    const float end = (2.0f * t - 0.5f) * IM_PI;
    const int segments = static_cast<int>(static_cast<float>(knob_circle_segments) * t);
    if (t > 0.5f) {
        knob_fill_piece(draw_list, centre, radius, -0.5f * IM_PI, 0.5f * IM_PI, knob_circle_segments / 2, colour);
        knob_fill_piece(draw_list, centre, radius, 0.5f * IM_PI, end, segments, colour);
    } else {
        knob_fill_piece(draw_list, centre, radius, -0.5f * IM_PI, end, segments, colour);
    }
}

}  // namespace

bool kvn_imgui_knob(const char* label, float radius, float* value, float minimum, float maximum, const char* format,
                    ImGuiSliderFlags flags) {
    const kvn_c_numeric_scope numbers;
    kvn_imgui_vertical_item item;
    if (!item.begin(label, ImVec2(2.0f * radius, 2.0f * radius))) return false;
    if (!format) format = ImGui::DataTypeGetInfo(ImGuiDataType_Float)->PrintFmt;
    ImGui::RenderNavHighlight(item.frame(), item.id());
    ImDrawList* draw_list = item.window()->DrawList;
    const ImVec2 centre = item.frame().GetCenter();
    knob_draw_disc(draw_list, centre, radius, item.frame_colour());

    ImRect grab;
    bool changed = item.behave(value, minimum, maximum, format, flags, 0.0f, &grab);
    changed = changed && kvn_imgui_slider_change_counts();
    if (kvn_imgui_wheel_step(item.hovered(), ImGuiDataType_Float, value, &minimum, &maximum,
                             kvn_imgui_knob_wheel_steps))
        changed = true;
    if (changed) item.mark_edited();

    if (grab.Max.y > grab.Min.y && maximum != minimum)
        knob_draw_sector(draw_list, centre, radius, (*value - minimum) / (maximum - minimum), item.grab_colour());
    item.draw_value_and_label(value, format);
    kvn_imgui_ctrl_hint(item.id());
    return changed;
}
