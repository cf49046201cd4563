#include "imgui/values/kvn_imgui_fader.h"

#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "foundation/text/kvn_c_numeric_scope.h"
#include "imgui/items/kvn_imgui_item_activation.h"
#include "imgui/values/kvn_imgui_slider_input.h"

namespace {

constexpr float fader_units_per_frame_height = 18.0f;
constexpr ImGuiSliderFlags fader_slider_flags = static_cast<ImGuiSliderFlags>(ImGuiSliderFlags_Vertical) |
                                                static_cast<ImGuiSliderFlags>(ImGuiSliderFlags_Logarithmic);
constexpr float fader_peak_decay = 0.004f;
constexpr float fader_clipped_peak = 1.1f;
constexpr float fader_clip_fade = 40.0f;
constexpr ImU32 fader_grab_light = 0xFF969696;
constexpr ImU32 fader_grab_dark = 0xFF646464;
// The dB marks of the scale: the text of each ("%.0f-" of the dB value)
// and its gain, 10^(dB / 20).
struct fader_scale_mark {
    const char* text;
    float gain;
};
const std::array<fader_scale_mark, 6>& fader_scale_marks() {
    static const std::array<fader_scale_mark, 6> marks = [] {
        constexpr std::array<const char*, 6> texts{"6-", "0-", "-6-", "-12-", "-18-", "-30-"};
        constexpr std::array<float, 6> decibels{6.0f, 0.0f, -6.0f, -12.0f, -18.0f, -30.0f};
        std::array<fader_scale_mark, 6> built{};
        for (std::size_t i = 0; i < built.size(); ++i) built[i] = {texts[i], std::pow(10.0f, decibels[i] / 20.0f)};
        return built;
    }();
    return marks;
}

struct fader_layout {
    float unit;
    ImRect slider;
    float meter_width;
};

// The meter right of the slider: the clip box on top and the level column.
void draw_fader_meter(const fader_layout& layout, float grab_height, float level, float* peak_hold) {
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const float rounding = GImGui->Style.GrabRounding;
    const ImRect& s = layout.slider;
    const float f = layout.meter_width;
    const ImRect clip_box(s.Max.x, s.Min.y, s.Max.x + f, s.Min.y + f);
    const ImRect column(s.Max.x, s.Min.y + grab_height / 2, s.Max.x + f, s.Max.y - grab_height / 2);
    draw->AddRectFilled(clip_box.Min, clip_box.Max, kvn_fader_meter_background, rounding);
    draw->AddRectFilled(column.Min, column.Max, kvn_fader_meter_background, rounding);
    if (level == 0.0f) return;

    if (peak_hold) {
        *peak_hold = level > *peak_hold ? level : *peak_hold - fader_peak_decay;
        if (level >= 1.0f) *peak_hold = fader_clipped_peak;
    }
    const float height = column.GetHeight();
    draw->AddRectFilled(ImVec2(column.Min.x, column.Max.y - std::sqrt(level) * height), column.Max,
                        kvn_fader_level_colour, rounding);
    if (peak_hold) {
        const float peak = *peak_hold;
        const auto n =
            static_cast<ImU32>(peak >= 1.0f ? 255.0f * std::min(1.0f, (peak - 1.0f) * fader_clip_fade) : 0.0f);
        draw->AddRectFilled(clip_box.Min, clip_box.Max, (n << 24) | 0xFFu, rounding);
        const float y = column.Max.y - std::sqrt(std::max(0.0f, peak)) * height;
        draw->AddRectFilled(ImVec2(column.Min.x, y), ImVec2(column.Max.x, y + 1.0f), ((255u - n) << 24) | 0x00FFFFu,
                            rounding);
    } else if (level >= 1.0f) {
        draw->AddRectFilled(clip_box.Min, clip_box.Max, kvn_fader_clip_colour, rounding);
    }
}

void draw_fader_grab(const ImRect& grab, float unit) {
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const float h = grab.GetHeight();
    const float middle = grab.Min.y + h / 2;
    draw->AddRectFilled(grab.Min, ImVec2(grab.Max.x, middle), fader_grab_light, 2 * unit, ImDrawFlags_RoundCornersTop);
    draw->AddRectFilled(ImVec2(grab.Min.x, middle), grab.Max, fader_grab_dark, 2 * unit,
                        ImDrawFlags_RoundCornersBottom);
    struct band {
        float from, to;
        ImU32 top, bottom;
    };
    static constexpr std::array<band, 4> bands{{
        {0.2f, 0.8f, fader_grab_dark, fader_grab_light},
        {0.15f, 0.22f, fader_grab_light, fader_grab_dark},
        {0.78f, 0.85f, fader_grab_light, fader_grab_dark},
        {0.45f, 0.55f, fader_grab_dark, fader_grab_light},
    }};
    for (const band& b : bands) {
        draw->AddRectFilledMultiColor(ImVec2(grab.Min.x, grab.Min.y + b.from * h),
                                      ImVec2(grab.Max.x, grab.Min.y + b.to * h), b.top, b.top, b.bottom, b.bottom);
    }
}

void draw_fader_mark(const char* text, float right, float y) {
    const float width = ImGui::CalcTextSize(text).x;
    ImGui::RenderText(ImVec2(right - width, y), text);
}

// The dB scale in the column left of the slider: a gain g sits at
// 1 - sqrt(g / maximum) of the mark area from its top.
void draw_fader_scale(const fader_layout& layout, float grab_height, float left, float maximum) {
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.65f, 0.65f, 0.65f, 1.0f));
    ImGui::SetWindowFontScale(io.FontGlobalScale * 0.7f);
    const float right = left + 19.0f * layout.unit;
    const float text_height = ImGui::GetTextLineHeight();
    const float top = layout.slider.Min.y + grab_height / 2 + 2 * layout.unit - text_height / 2;
    const float span = layout.slider.GetHeight() - grab_height - 4 * layout.unit;
    draw_fader_mark("-inf-", right, top + span);
    for (const fader_scale_mark& mark : fader_scale_marks()) {
        const float r = 1.0f - std::sqrt(mark.gain / maximum);
        if (r >= 0.0f && r <= 1.0f) draw_fader_mark(mark.text, right, top + r * span);
    }
    ImGui::SetWindowFontScale(io.FontGlobalScale);
    ImGui::PopStyleColor();
}

}  // namespace

bool kvn_imgui_fader(const char* label, const ImVec2& size, float* value, float level, float* peak_hold, float minimum,
                     float maximum, const char* /*format*/) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems) return false;
    const kvn_c_numeric_scope numbers;
    ImGuiContext& g = *GImGui;
    ImGuiStyle& style = g.Style;
    const ImGuiID id = window->GetID(label);
    const ImVec2 origin = window->DC.CursorPos;
    fader_layout layout{};
    layout.unit = ImGui::GetFrameHeight() / fader_units_per_frame_height;
    const float scale_width = 16.0f * layout.unit;
    layout.meter_width = level >= 0.0f ? 6.0f * layout.unit : 0.0f;
    layout.slider = ImRect(origin.x + scale_width, origin.y, origin.x + scale_width + size.x, origin.y + size.y);
    const float reserved = scale_width + style.ItemInnerSpacing.x + layout.meter_width + size.x;
    ImGui::ItemSize(ImRect(origin, ImVec2(origin.x + reserved, origin.y + size.y)), style.FramePadding.y);
    if (!ImGui::ItemAdd(layout.slider, id)) return false;

    const float kept_grab_min_size = style.GrabMinSize;
    style.GrabMinSize = 22.0f * layout.unit;
    const bool hovered = ImGui::ItemHoverable(layout.slider, id);
    if (kvn_imgui_activation_requested(id, hovered)) kvn_imgui_activate_item(id, window);

    ImRect grab;
    const char* print_format = ImGui::DataTypeGetInfo(ImGuiDataType_Float)->PrintFmt;
    bool changed = ImGui::SliderBehavior(layout.slider, id, ImGuiDataType_Float, value, &minimum, &maximum,
                                         print_format, fader_slider_flags, &grab);
    changed = changed && kvn_imgui_mouse_dragged_or_held();
    const bool grab_valid = grab.Max.y > grab.Min.y;
    const ImVec2 half_grab = grab_valid ? ImVec2(grab.GetWidth() / 2, grab.GetHeight() / 2) : ImVec2(0, 0);

    const ImU32 frame_colour = kvn_imgui_frame_colour(id, hovered);
    ImGui::RenderNavHighlight(layout.slider, id);
    ImGui::RenderFrame(ImVec2(layout.slider.Min.x + half_grab.x, layout.slider.Min.y + half_grab.y),
                       ImVec2(layout.slider.Max.x - half_grab.x, layout.slider.Max.y - half_grab.y), frame_colour, true,
                       style.FrameRounding);
    if (level >= 0.0f) draw_fader_meter(layout, half_grab.y * 2, level, peak_hold);
    if (changed) ImGui::MarkItemEdited(id);
    if (grab_valid) draw_fader_grab(grab, layout.unit);
    draw_fader_scale(layout, half_grab.y * 2, origin.x, maximum);

    style.GrabMinSize = kept_grab_min_size;
    return changed;
}
