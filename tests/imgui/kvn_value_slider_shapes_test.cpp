// The shapes of the value sliders, read from the vertices ImGui's draw list
// holds after a frame: the knob's sector, the needle and the bar-style grab.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "imgui/kvn_editor_harness.h"
#include "imgui/values/kvn_imgui_value_sliders.h"

namespace {

using kvn_test::editor_harness;

// The positions of the vertices drawn in exactly this colour (the
// anti-aliasing fringe has another alpha) in the window's draw list.
std::vector<ImVec2> vertices_in(ImU32 colour) {
    std::vector<ImVec2> found;
    ImGuiWindow* window = ImGui::FindWindowByName("editors");
    for (const ImDrawVert& v : window->DrawList->VtxBuffer) {
        if (v.col == colour) found.push_back(v.pos);
    }
    return found;
}

ImU32 grab_colour() { return ImGui::GetColorU32(ImGuiCol_SliderGrab); }

TEST(ValueSliderShapes, TheKnobsSectorRunsClockwiseFromTwelve) {
    struct sector_case {
        float value;
        bool upper_left;  // the quarter from 9 to 12 o'clock
        bool lower_left;  // 6 to 9
        bool right;       // 12 to 6
    };
    const std::vector<sector_case> cases = {
        {0.0f, false, false, false},
        {0.25f, false, false, true},
        {0.75f, false, true, true},
        {1.0f, true, true, true},
    };
    for (const sector_case& c : cases) {
        editor_harness h;
        float value = c.value;
        h.frames(2, [&] { kvn_imgui_knob("##k", 50.0f, &value, 0.0f, 1.0f, "", 0); });
        const ImVec2 centre = h.item().GetCenter();
        bool upper_left = false, lower_left = false, right = false;
        for (const ImVec2& p : vertices_in(grab_colour())) {
            const float dx = p.x - centre.x, dy = p.y - centre.y;
            if (std::hypot(dx, dy) < 10.0f) continue;  // the centre point
            if (dx > 1.0f) right = true;
            if (dx < -1.0f && dy < -1.0f) upper_left = true;
            if (dx < -1.0f && dy > 1.0f) lower_left = true;
        }
        EXPECT_EQ(upper_left, c.upper_left) << "value " << c.value;
        EXPECT_EQ(lower_left, c.lower_left) << "value " << c.value;
        EXPECT_EQ(right, c.right) << "value " << c.value;
    }
}

TEST(ValueSliderShapes, TheNeedleAtHalfPointsStraightUp) {
    editor_harness h;
    float value = 0.5f;
    h.frames(2, [&] { kvn_imgui_needle_knob("##n", 50.0f, &value, 0.0f, 1.0f); });
    const ImVec2 centre = h.item().GetCenter();
    const std::vector<ImVec2> needle = vertices_in(0xFF0000FF);
    ASSERT_FALSE(needle.empty());
    float top = centre.y;
    for (const ImVec2& p : needle) {
        EXPECT_NEAR(p.x, centre.x, 3.0f) << "line 2 wide plus its fringe";
        top = std::min(top, p.y);
    }
    EXPECT_NEAR(top, centre.y - 0.3f * 100.0f, 2.0f) << "0.3 of the item's height long";
}

TEST(ValueSliderShapes, TheBarStyleFillsFromTheGrabDownToTheBottom) {
    editor_harness h;
    float value = 0.3f;
    h.frames(2, [&] { kvn_imgui_value_slider("##v", ImVec2(40, 200), &value, 0.0f, 1.0f, "", 0, true); });
    const ImRect frame = h.item();
    float top = frame.Max.y, bottom = frame.Min.y;
    for (const ImVec2& p : vertices_in(grab_colour())) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    EXPECT_NEAR(bottom, frame.Max.y, 0.5f) << "down to the frame's bottom";
    // ImGui keeps the grab 2 pixels inside the frame; the grab is 1 high.
    const float travel = frame.GetHeight() - 2.0f * 2.0f - 1.0f;
    EXPECT_NEAR(top, frame.Max.y - 2.0f - 0.3f * travel - 0.5f, 1.5f) << "from the 0.3 position";
}

}  // namespace
