// The analyzer's channel slider: the amber level fill, and dragging the
// value (reported) or the threshold handle (written, not reported).
#include <gtest/gtest.h>

#include "imgui/values/kvn_imgui_sensitivity_slider.h"
#include "kvn_imgui_item_frames.h"

namespace {

// Runs the slider in headless frames and checks both what it draws and what it writes. The
// fixture's frame() passes the pointer and button to ImGui, keeps the slider's rectangle and
// vertices for the test to inspect, and returns whether a change was reported. Value and threshold
// live in the fixture, so a drag builds up over successive frames. The drag tests start with an
// idle frame, which fills the rectangle they aim at.
constexpr ImU32 level_colour = 0xFF00E1FF;
const ImVec2 slider_size(20.0f, 100.0f);

class ImGuiSensitivitySlider : public ::testing::Test {
protected:
    // One frame of the slider at the window's first item place; true when it
    // reported a change.
    bool frame(ImVec2 mouse, bool button_down, float level = 0.0f) {
        bool changed = false;
        frames_.frame(
            [&] {
                // Taken before the slider is drawn, because submitting an item moves the cursor
                // on.
                box_ = ImRect(ImGui::GetCursorScreenPos(), ImGui::GetCursorScreenPos() + slider_size);
                drawn_ = kvn_test::imgui_item_frames::vertices_of(
                    [&] { changed = kvn_imgui_sensitivity_slider("ch1", slider_size, &value_, &threshold_, level); });
            },
            mouse, button_down);
        return changed;
    }

    // Where a vertical slider over area puts the value for the mouse at y.
    static float slider_value_at(const ImRect& area, float grab, float y) {
        // The grab's centre travels between these two ends, 1 at the top and 0 at the bottom. For
        // a 100 pixel area and a grab of 16 they lie 10 and 90 pixels down, so the mouse at 30
        // gives 1 - 20 / 80 = 0.75.
        const float top = area.Min.y + 2.0f + grab * 0.5f;
        const float bottom = area.Max.y - 2.0f - grab * 0.5f;
        return 1.0f - (y - top) / (bottom - top);
    }

    kvn_test::imgui_item_frames frames_;
    ImRect box_;
    std::vector<ImDrawVert> drawn_;
    // Differs from the threshold's start, so a drag that wrote to the wrong one of the two would
    // show.
    float value_ = 0.2f;
    float threshold_ = 0.5f;
};

TEST_F(ImGuiSensitivitySlider, FillsTheLevelAmberFromTheBottom) {
    for (const float level : {0.25f, 0.5f, 1.0f}) {
        frame(ImVec2(-1, -1), false, level);
        const ImRect amber = kvn_test::bounds_of(kvn_test::vertices_in(drawn_, level_colour));
        EXPECT_FLOAT_EQ(amber.Min.y, box_.Max.y - level * slider_size.y) << "level " << level;
        EXPECT_FLOAT_EQ(amber.Max.y, box_.Max.y) << "level " << level;
        EXPECT_FLOAT_EQ(amber.Min.x, box_.Min.x) << "level " << level;
        EXPECT_FLOAT_EQ(amber.Max.x, box_.Max.x) << "level " << level;
    }
}

TEST_F(ImGuiSensitivitySlider, DraggingTheThresholdWritesItWithoutReportingAChange) {
    frame(ImVec2(-1, -1), false);
    // The handle: right half, handle height = width - 4, centred for 0.5.
    const float handle = slider_size.x - 4.0f;
    // With a handle of 16 this is 8 + 42 = 50 pixels down, the middle of the box, which matches
    // the starting threshold of 0.5.
    const ImVec2 on_handle(box_.Max.x - 3.0f, box_.Min.y + handle * 0.5f + (slider_size.y - handle) * 0.5f);
    // The threshold is expected to follow a slider over this half with the style's smallest grab,
    // whereas the value follows one over the whole box with the handle height as its grab.
    const ImRect right_half(ImVec2(box_.GetCenter().x, box_.Min.y), box_.Max);
    const float grab = ImGui::GetStyle().GrabMinSize;

    EXPECT_FALSE(frame(on_handle, true));
    const ImVec2 lower(on_handle.x, on_handle.y + 20.0f);
    EXPECT_FALSE(frame(lower, true));
    EXPECT_NEAR(threshold_, slider_value_at(right_half, grab, lower.y), 1e-4f);
    EXPECT_FLOAT_EQ(value_, 0.2f);
    EXPECT_FALSE(frame(lower, false));
}

TEST_F(ImGuiSensitivitySlider, DraggingTheValueReportsEachChange) {
    frame(ImVec2(-1, -1), false);
    const float handle = slider_size.x - 4.0f;
    const ImVec2 left_half(box_.Min.x + 3.0f, box_.Min.y + 30.0f);

    // The press alone moves the value from 0.2 to 0.75, so it already counts as a change; 10
    // pixels further down gives 0.625.
    EXPECT_TRUE(frame(left_half, true));
    EXPECT_NEAR(value_, slider_value_at(box_, handle, left_half.y), 1e-4f);
    EXPECT_FALSE(frame(left_half, true)) << "held still: no change";
    EXPECT_TRUE(frame(ImVec2(left_half.x, left_half.y + 10.0f), true));
    EXPECT_NEAR(value_, slider_value_at(box_, handle, left_half.y + 10.0f), 1e-4f);
    EXPECT_FLOAT_EQ(threshold_, 0.5f);
}

}  // namespace
