// The fader's meter, peak hold and dB scale, read from the vertices ImGui's
// draw list holds after a frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "imgui/kvn_editor_harness.h"
#include "imgui/values/kvn_imgui_fader.h"

namespace {

using kvn_test::editor_harness;

const ImVec2 fader_size(20.0f, 400.0f);

std::vector<ImVec2> fader_vertices_in(ImU32 colour) {
    std::vector<ImVec2> found;
    for (const ImDrawVert& v : ImGui::FindWindowByName("editors")->DrawList->VtxBuffer) {
        if (v.col == colour) found.push_back(v.pos);
    }
    return found;
}

// The clip box's red colour at the alpha drawn, or -1 when it is not drawn.
int clip_box_alpha() {
    for (const ImDrawVert& v : ImGui::FindWindowByName("editors")->DrawList->VtxBuffer) {
        if ((v.col & 0x00FFFFFFu) == 0xFFu && (v.col >> 24) != 0) return static_cast<int>(v.col >> 24);
    }
    return -1;
}

// The x just right of the fader's reserved room.
float reserved_right(editor_harness& h, float level) {
    float value = 0.5f;
    float right = 0.0f;
    h.frame([&] {
        kvn_imgui_fader("##f", fader_size, &value, level, nullptr, 0.0f, 1.0f, nullptr);
        ImGui::SameLine(0.0f, 0.0f);
        right = ImGui::GetCursorScreenPos().x;
    });
    return right;
}

TEST(Fader, MeterByLevel) {
    struct meter_case {
        float level;
        bool meter;      // the dark meter box and column
        bool level_bar;  // cyan
        bool clip_red;   // opaque red clip box (no peak hold)
    };
    const std::vector<meter_case> cases = {
        {-1.0f, false, false, false},
        {0.0f, true, false, false},
        {0.5f, true, true, false},
        {1.0f, true, true, true},
    };
    for (const meter_case& c : cases) {
        editor_harness h;
        float value = 0.5f;
        h.frame([&] { kvn_imgui_fader("##f", fader_size, &value, c.level, nullptr, 0.0f, 1.0f, nullptr); });
        EXPECT_EQ(!fader_vertices_in(kvn_fader_meter_background).empty(), c.meter) << "level " << c.level;
        EXPECT_EQ(!fader_vertices_in(kvn_fader_level_colour).empty(), c.level_bar) << "level " << c.level;
        EXPECT_EQ(!fader_vertices_in(kvn_fader_clip_colour).empty(), c.clip_red) << "level " << c.level;
    }
    editor_harness h;
    const float narrower = reserved_right(h, 0.0f) - reserved_right(h, -1.0f);
    EXPECT_NEAR(narrower, 6 * ImGui::GetFrameHeight() / 18.0f, 0.01f) << "no meter makes the item narrower by 6 units";
}

TEST(Fader, LevelBarRisesWithTheSquareRootOfTheLevel) {
    editor_harness h;
    float value = 0.5f;
    h.frame([&] { kvn_imgui_fader("##f", fader_size, &value, 0.25f, nullptr, 0.0f, 1.0f, nullptr); });
    const std::vector<ImVec2> column = fader_vertices_in(kvn_fader_meter_background);
    const std::vector<ImVec2> bar = fader_vertices_in(kvn_fader_level_colour);
    ASSERT_FALSE(column.empty());
    ASSERT_FALSE(bar.empty());
    const auto low_y = [](const std::vector<ImVec2>& v) {
        return std::max_element(v.begin(), v.end(), [](ImVec2 a, ImVec2 b) { return a.y < b.y; })->y;
    };
    const auto high_y = [](const std::vector<ImVec2>& v) {
        return std::min_element(v.begin(), v.end(), [](ImVec2 a, ImVec2 b) { return a.y < b.y; })->y;
    };
    const float bottom = low_y(column);
    EXPECT_NEAR(low_y(bar), bottom, 1.0f);
    // The column spans the slider less a grab's height; half of it for 0.25.
    const float grab = 22.0f * ImGui::GetFrameHeight() / 18.0f;
    EXPECT_NEAR(bottom - high_y(bar), 0.5f * (fader_size.y - grab), 1.5f);
}

TEST(Fader, PeakHoldDecaysAndTheClipBoxFadesOut) {
    editor_harness h;
    float value = 0.5f;
    float peak = 0.0f;
    float level = 1.0f;
    const auto body = [&] { kvn_imgui_fader("##f", fader_size, &value, level, &peak, 0.0f, 1.0f, nullptr); };
    h.frame(body);
    EXPECT_FLOAT_EQ(peak, 1.1f);
    EXPECT_EQ(clip_box_alpha(), 255);

    struct decay_case {
        int frames;  // at level 0.5 since the clip
        float peak;
        int alpha;  // of the red clip box; -1: not drawn
    };
    const std::vector<decay_case> cases = {
        {18, 1.028f, 255},                                     // still fully red above 1.025
        {19, 1.024f, 244},                                     // fading
        {21, 1.016f, 163}, {24, 1.004f, 40}, {30, 0.98f, -1},  // the peak has fallen below 1: gone
    };
    level = 0.5f;
    int done = 0;
    for (const decay_case& c : cases) {
        h.frames(c.frames - done, body);
        done = c.frames;
        EXPECT_NEAR(peak, c.peak, 1e-4f) << c.frames << " frames";
        const int alpha = clip_box_alpha();
        EXPECT_NEAR(alpha, c.alpha, c.alpha < 0 ? 0 : 1) << c.frames << " frames";
        // The yellow peak line fades in as the red fades out.
        const ImU32 line = (static_cast<ImU32>(255 - std::max(alpha, 0)) << 24) | 0x00FFFFu;
        EXPECT_FALSE(fader_vertices_in(line).empty() && alpha < 255) << c.frames << " frames";
    }
    h.frames(200, body);
    EXPECT_NEAR(peak, 0.5f, 0.005f) << "the peak settles on the level";
}

// The tops of the lines of scale text, from the top.
std::vector<float> scale_lines() {
    const ImU32 scale_colour = ImGui::GetColorU32(ImVec4(0.65f, 0.65f, 0.65f, 1.0f));
    std::vector<float> ys;
    for (const ImVec2& p : fader_vertices_in(scale_colour)) ys.push_back(p.y);
    std::sort(ys.begin(), ys.end());
    std::vector<float> tops;
    const float line = ImGui::GetFontSize() * 0.7f;
    for (const float y : ys) {
        if (tops.empty() || y - tops.back() > line * 1.5f) tops.push_back(y);
    }
    return tops;
}

TEST(Fader, ScaleMarksWithAndWithoutHeadroom) {
    struct scale_case {
        float maximum;
        int lines;              // "-inf-" and the dB marks drawn
        float second_from_top;  // place of the second mark in the mark area
    };
    const std::vector<scale_case> cases = {
        {1.0f, 6, 1.0f - std::sqrt(std::pow(10.0f, -6.0f / 20.0f))},  // "0-" on top, no "6-"
        {2.0f, 7, 1.0f - std::sqrt(1.0f / 2.0f)},                     // "6-" on top, "0-" next
    };
    for (const scale_case& c : cases) {
        editor_harness h;
        float value = 0.5f;
        h.frame([&] { kvn_imgui_fader("##f", fader_size, &value, -1.0f, nullptr, 0.0f, c.maximum, nullptr); });
        const std::vector<float> tops = scale_lines();
        ASSERT_EQ(static_cast<int>(tops.size()), c.lines) << "maximum " << c.maximum;
        const float unit = ImGui::GetFrameHeight() / 18.0f;
        const float grab = 22.0f * unit;
        const float span = fader_size.y - grab - 4 * unit;
        EXPECT_NEAR(tops.back() - tops.front(), span, 2.0f) << "top mark to \"-inf-\"";
        EXPECT_NEAR(tops[1] - tops.front(), (c.second_from_top - (c.lines == 7 ? 0.0012f : 0.0f)) * span, 2.0f)
            << "maximum " << c.maximum;
    }
}

}  // namespace
