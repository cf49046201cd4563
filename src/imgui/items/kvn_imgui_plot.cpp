/*
 * Draws a curve of values as straight steps with the area towards the zero line filled.
 * kvn_imgui_plot lays out the frame and label, then builds a plot_scale that maps values to screen
 * heights. plot_steps samples the getter through that scale into a list of segments, and the fills
 * and the curve are both drawn from this one list, so they match and the getter is not read twice.
 */
#include "imgui/items/kvn_imgui_plot.h"

#include <algorithm>
#include <vector>

namespace {

constexpr ImU32 plot_fill_colour = 0xFFC37B00;
constexpr ImU32 plot_curve_colour = 0xFFF6FFB4;

// The plot's vertical mapping: values to screen y inside the inner frame.
struct plot_scale {
    ImRect inner;
    float minimum = 0.0f;
    float inverse_range = 0.0f;  // 0 when minimum = maximum: every value at the bottom

    // Values outside the scale are clamped to the frame's edges. With a scale of -1 to 1, the
    // value 0.5 gives 0.75, a quarter of the height below the top.
    float y_of(float value) const {
        return inner.Min.y + (1.0f - ImSaturate((value - minimum) * inverse_range)) * inner.GetHeight();
    }
};

// A scale wholly on one side of zero puts the line on the nearer edge. With -1 to 3 it lies three
// quarters of the way down.
float plot_zero_line_y(const plot_scale& scale, float scale_min, float scale_max) {
    if (scale_min >= 0.0f) return scale.inner.Max.y;
    if (scale_max < 0.0f) return scale.inner.Min.y;
    return scale.y_of(0.0f);
}

// One step of the curve, from its start to its end point on the screen.
struct plot_step {
    ImVec2 from;
    ImVec2 to;
};

std::vector<plot_step> plot_steps(const plot_scale& scale, kvn_imgui_plot_getter getter, void* data, int count,
                                  int offset, float frame_width) {
    // At most one point per pixel of frame width: 1000 values in a 100 pixel frame give 99 steps,
    // and the values between the sampled ones are not read.
    const int steps = std::min(static_cast<int>(frame_width), count) - 1;
    std::vector<plot_step> result;
    if (steps <= 0) return result;
    result.reserve(static_cast<std::size_t>(steps));
    const float t_step = 1.0f / static_cast<float>(steps);
    const float width = scale.inner.GetWidth();
    float t0 = 0.0f;
    ImVec2 p0(scale.inner.Min.x, scale.y_of(getter(data, offset % count)));
    for (int n = 0; n < steps; ++n) {
        const float t1 = t0 + t_step;
        const int index = static_cast<int>(t0 * static_cast<float>(count - 1) + 0.5f);
        // Reads wrap around the end: with count 5 and offset 3 the order is 3, 4, 0, 1, 2. The
        // offset must not be negative, since the remainder would then be negative too.
        const ImVec2 p1(scale.inner.Min.x + t1 * width, scale.y_of(getter(data, (index + offset + 1) % count)));
        result.push_back({p0, p1});
        t0 = t1;
        p0 = p1;
    }
    return result;
}

// The area between a step and the zero line: a rectangle up to the lower of
// the two points and a triangle up to the higher one.
void plot_fill_step(ImDrawList& draw_list, const plot_step& step, float zero_y) {
    // Screen y grows downwards, so the larger y is the lower point. For points at 20 and 30 with
    // the zero line at 50, the rectangle covers 30 to 50 and the triangle 20 to 30.
    const float lower_y = std::max(step.from.y, step.to.y);
    const ImVec2 higher = step.from.y < step.to.y ? step.from : step.to;
    draw_list.AddRectFilled(ImVec2(step.from.x, std::min(lower_y, zero_y)),
                            ImVec2(step.to.x, std::max(lower_y, zero_y)), plot_fill_colour);
    draw_list.AddTriangleFilled(ImVec2(step.from.x, lower_y), ImVec2(step.to.x, lower_y), higher, plot_fill_colour);
}

}  // namespace

void kvn_imgui_plot(ImGuiPlotType /*plot_type*/, const char* label, kvn_imgui_plot_getter values_getter, void* data,
                    int values_count, int values_offset, const char* overlay_text, float scale_min, float scale_max,
                    ImVec2 frame_size) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems) return;
    const ImGuiStyle& style = ImGui::GetStyle();

    const ImVec2 label_size = ImGui::CalcTextSize(label, nullptr, true);
    if (frame_size.x == 0.0f) frame_size.x = ImGui::CalcItemWidth();
    if (frame_size.y == 0.0f) frame_size.y = label_size.y + style.FramePadding.y * 2.0f;

    const ImRect frame(window->DC.CursorPos, window->DC.CursorPos + frame_size);
    const ImRect inner(frame.Min + style.FramePadding, frame.Max - style.FramePadding);
    const ImRect total(frame.Min,
                       frame.Max + ImVec2(label_size.x > 0.0f ? style.ItemInnerSpacing.x + label_size.x : 0.0f, 0.0f));
    ImGui::ItemSize(total, style.FramePadding.y);
    // The id 0 makes this a display item that cannot be activated.
    if (!ImGui::ItemAdd(total, 0, &frame)) return;

    ImGui::RenderFrame(frame.Min, frame.Max, ImGui::GetColorU32(ImGuiCol_FrameBg), true, style.FrameRounding);

    if (values_count >= 2) {
        const plot_scale scale{inner, scale_min, scale_min == scale_max ? 0.0f : 1.0f / (scale_max - scale_min)};
        const std::vector<plot_step> steps =
            plot_steps(scale, values_getter, data, values_count, values_offset, frame_size.x);
        const float zero_y = plot_zero_line_y(scale, scale_min, scale_max);
        for (const plot_step& step : steps) plot_fill_step(*window->DrawList, step, zero_y);
        // A second pass, so that no step's fill covers the curve of its neighbour.
        for (const plot_step& step : steps) window->DrawList->AddLine(step.from, step.to, plot_curve_colour, 1.0f);
    }

    if (overlay_text) {
        ImGui::RenderTextClipped(ImVec2(frame.Min.x, frame.Min.y + style.FramePadding.y), frame.Max, overlay_text,
                                 nullptr, nullptr, ImVec2(0.5f, 0.0f));
    }
    if (label_size.x > 0.0f) ImGui::RenderText(ImVec2(frame.Max.x + style.ItemInnerSpacing.x, inner.Min.y), label);
}
