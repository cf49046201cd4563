/*
 * Runs a vertical slider over one item: behaviour first, then the wheel, then the drawing, with
 * the text last so that it lies over the grab.
 */
#include "foundation/text/kvn_c_numeric_scope.h"
#include "imgui/items/kvn_imgui_vertical_item.h"
#include "imgui/values/kvn_imgui_slider_input.h"
#include "imgui/values/kvn_imgui_value_sliders.h"

bool kvn_imgui_value_slider(const char* label, const ImVec2& size, float* value, float minimum, float maximum,
                            const char* format, ImGuiSliderFlags flags, bool bar_style) {
    const kvn_c_numeric_scope numbers;
    kvn_imgui_vertical_item item;
    if (!item.begin(label, size)) return false;
    if (!format) format = ImGui::DataTypeGetInfo(ImGuiDataType_Float)->PrintFmt;
    item.draw_frame();

    ImRect grab;
    bool changed = item.behave(value, minimum, maximum, format, flags, bar_style ? 1.0f : 0.0f, &grab);
    // Filters only the behaviour's report; the value itself may already have moved. The wheel step
    // comes after this line, so its change is reported regardless of the filter.
    changed = changed && kvn_imgui_slider_change_counts();
    if (kvn_imgui_wheel_step(item.hovered(), ImGuiDataType_Float, value, &minimum, &maximum,
                             kvn_imgui_slider_wheel_steps))
        changed = true;
    if (changed) item.mark_edited();

    // The rectangle starts out empty, so nothing is filled unless the behaviour has set a grab.
    if (grab.Max.y > grab.Min.y) {
        const ImVec2 bottom_right = bar_style ? item.frame().Max : grab.Max;
        item.window()->DrawList->AddRectFilled(grab.Min, bottom_right, item.grab_colour(), GImGui->Style.GrabRounding);
    }
    item.draw_value_and_label(value, format);
    kvn_imgui_ctrl_hint(item.id());
    return changed;
}
