// The moving dashed line: how many dashes a length gets, where they stand
// at a given ImGui time, and nothing for a transparent colour.
#include <gtest/gtest.h>

#include <cmath>

#include "imgui/items/kvn_imgui_dashed_line.h"
#include "kvn_imgui_item_frames.h"

namespace {

constexpr ImU32 line_colour = IM_COL32(255, 0, 0, 255);
const ImVec2 line_start(10.0f, 50.0f);

// Turns the vertices of one drawn line back into rectangles, so that the tests can count the
// dashes and compare their positions.
class ImGuiDashedLine : public ::testing::Test {
protected:
    // The dashes of one line drawn at ImGui time `time`: one quad each.
    std::vector<ImRect> dashes(ImVec2 end, ImU32 colour, double time = 0.0) {
        std::vector<ImDrawVert> drawn;
        frames_.frame([&] {
            // Set inside the frame because NewFrame advances the context's time; a value set
            // earlier would no longer be exact when the line is drawn.
            ImGui::GetCurrentContext()->Time = time;
            drawn = kvn_test::imgui_item_frames::vertices_of(
                [&] { kvn_imgui_draw_dashed_line(ImGui::GetWindowDrawList(), line_start, end, colour, 1.0f); });
        });
        std::vector<ImRect> result;
        // Takes the vertices in fours and leaves out an incomplete last group, which the check
        // after the loop reports.
        for (std::size_t i = 0; i + 4 <= drawn.size(); i += 4) {
            result.push_back(
                kvn_test::bounds_of({drawn.begin() + static_cast<long>(i), drawn.begin() + static_cast<long>(i + 4)}));
        }
        EXPECT_EQ(drawn.size() % 4, 0u);
        return result;
    }

    kvn_test::imgui_item_frames frames_;
};

TEST_F(ImGuiDashedLine, TakesOnePointPerFivePixelsAndJoinsThemInPairs) {
    struct length_case {
        ImVec2 offset;
        std::size_t dashes;
    };
    // The number of points is the length divided by 5, rounded down, and two points make a dash.
    // 9.9 pixels give one point and no dash, 10 give two points and one dash. 55 give eleven
    // points, the last without a partner, so five dashes. The offset (30, 40) is 50 pixels long,
    // so the length is measured along the line.
    for (const length_case& c :
         {length_case{ImVec2(4.9f, 0), 0}, length_case{ImVec2(9.9f, 0), 0}, length_case{ImVec2(10, 0), 1},
          length_case{ImVec2(50, 0), 5}, length_case{ImVec2(55, 0), 5}, length_case{ImVec2(60, 0), 6},
          length_case{ImVec2(30, 40), 5}}) {
        EXPECT_EQ(dashes(line_start + c.offset, line_colour).size(), c.dashes)
            << "line to +(" << c.offset.x << ", " << c.offset.y << ")";
    }
}

TEST_F(ImGuiDashedLine, DashesMoveFourStepsASecondAndRepeatEveryHalfSecond) {
    struct time_case {
        double time;
        float shift;  // pixels along the line
    };
    // Four steps of 5 pixels a second are 20 pixels a second, so 0.125 s shifts by 2.5. After 0.5
    // s the shift would be 10, a whole dash and gap, and starts again at 0. Hence 10.25 s looks
    // like 0.25 s.
    for (const time_case& c : {time_case{0.0, 0.0f}, time_case{0.125, 2.5f}, time_case{0.25, 5.0f},
                               time_case{0.375, 7.5f}, time_case{0.5, 0.0f}, time_case{10.25, 5.0f}}) {
        const auto drawn = dashes(line_start + ImVec2(50, 0), line_colour, c.time);
        ASSERT_EQ(drawn.size(), 5u);
        for (std::size_t d = 0; d < drawn.size(); ++d) {
            // At 0.125 s dash 2 runs from 10 + 20 + 2.5 = 32.5 to 37.5. Dashes are not cut at the
            // line's end: at 0.375 s the last one runs from 57.5 to 62.5, though the line ends at
            // 60.
            EXPECT_NEAR(drawn[d].Min.x, line_start.x + 10.0f * d + c.shift, 1e-3f) << "time " << c.time;
            EXPECT_NEAR(drawn[d].Max.x, line_start.x + 10.0f * d + 5.0f + c.shift, 1e-3f) << "time " << c.time;
            EXPECT_NEAR(drawn[d].GetCenter().y, line_start.y, 1e-3f);
        }
    }
}

TEST_F(ImGuiDashedLine, DrawsNothingInATransparentColour) {
    // In an opaque colour this length would give ten dashes; just the alpha is 0 here.
    EXPECT_TRUE(dashes(line_start + ImVec2(100, 0), IM_COL32(255, 0, 0, 0)).empty());
}

}  // namespace
