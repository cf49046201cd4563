// Right-aligned placement on the current line: at the right edge when the
// item fits, else right after the previous item.
#include <gtest/gtest.h>

#include "imgui/items/kvn_imgui_right_aligned.h"
#include "kvn_imgui_item_frames.h"

namespace {

// Draws a 40 pixel button in a headless frame, asks for right-aligned placement of a second one,
// and compares where that one lands with a position worked out from the style. Here room is the
// width left between the first button's trailing item spacing and the window's right padding.
TEST(ImGuiRightAligned, EndsAtTheRightEdgeOnlyWhenThereIsRoom) {
    kvn_test::imgui_item_frames frames;
    const ImGuiStyle& style = ImGui::GetStyle();
    const float right_edge = kvn_test::imgui_item_frames::width - style.WindowPadding.x;
    const float first_width = 40.0f;
    const float after_first = style.WindowPadding.x + first_width + style.ItemSpacing.x;
    const float room = right_edge - after_first;
    struct place_case {
        float width;
        float left;
    };
    // The widths straddle the limit: room - 1 still ends at the right edge, so it starts 1 pixel
    // past after_first; at room both rules give the same place; room + 30 runs past the edge
    // instead of covering the first button.
    for (const place_case& c : {place_case{50.0f, right_edge - 50.0f}, place_case{room - 1.0f, after_first + 1.0f},
                                place_case{room, after_first}, place_case{room + 30.0f, after_first}}) {
        ImRect first;
        ImRect placed;
        frames.frame([&] {
            ImGui::Button("first", ImVec2(first_width, 20.0f));
            first = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
            imgui_same_line_right_aligned(c.width);
            ImGui::Button("placed", ImVec2(c.width, 20.0f));
            placed = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
        });
        EXPECT_FLOAT_EQ(placed.Min.x, c.left) << "width " << c.width;
        EXPECT_FLOAT_EQ(placed.Min.y, first.Min.y) << "on the same line, width " << c.width;
    }
}

}  // namespace
