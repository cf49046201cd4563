// The swatch button: its press (headless ImGui frames) and its fill, drawn
// into a GL canvas under Xvfb and read back: ImGui's checkerboard under a
// translucent colour, a flat fill for an opaque one.
#include <gtest/gtest.h>

#include <imgui.h>

#include "imgui/values/kvn_imgui_swatch_button.h"
#include "kvn_imgui_gl_fixture.h"
#include "widgets/kvn_imgui_test_frame.h"

namespace {

TEST(SwatchButton, PressedOnReleaseOverIt) {
    kvn_test::imgui_test_context imgui(300.0f, 200.0f);
    bool pressed = false;
    ImVec2 size;
    const auto draw = [&] {
        pressed = kvn_imgui_swatch_button("swatch", ImVec2(40.0f, 0.0f), 2.0f);
        size = ImGui::GetItemRectSize();
    };
    imgui.frame(20.0f, 12.0f, false, draw);
    EXPECT_FLOAT_EQ(size.x, 40.0f);
    EXPECT_FLOAT_EQ(size.y, ImGui::GetFrameHeight()) << "a height of 0 takes the frame height";
    imgui.frame(20.0f, 12.0f, true, draw);
    EXPECT_FALSE(pressed) << "not while held";
    imgui.frame(20.0f, 12.0f, false, draw);
    EXPECT_TRUE(pressed);
    imgui.frame(20.0f, 12.0f, false, draw);
    EXPECT_FALSE(pressed);

    imgui.frame(20.0f, 12.0f, true, draw);
    imgui.frame(200.0f, 150.0f, false, draw);
    EXPECT_FALSE(pressed) << "released away from the button";
}

constexpr int swatch_canvas_width = 120;
constexpr int swatch_canvas_height = 80;
// The swatch at (20, 20) in ImGui pixels, 60 x 40, checkerboard cells of 4.
constexpr float swatch_x = 20.0f;
constexpr float swatch_y = 20.0f;
constexpr float swatch_cell = 4.0f;

using kvn_test::near_colour;
using kvn_test::rgba;

class SwatchButtonPixels : public kvn_test::imgui_gl_test {
protected:
    SwatchButtonPixels() : imgui_gl_test(swatch_canvas_width, swatch_canvas_height) {}

    // Draws one swatch button in the button colour over a black window.
    void draw_swatch(const ImVec4& colour) {
        frame_over(rgba{0, 0, 0, 255}, [&] {
            ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
            ImGui::SetNextWindowSize(ImVec2(swatch_canvas_width, swatch_canvas_height));
            ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0.0f, 0.0f, 0.0f, 1.0f));
            ImGui::PushStyleColor(ImGuiCol_Button, colour);
            ImGui::Begin("swatch window", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
            ImGui::SetCursorScreenPos(ImVec2(swatch_x, swatch_y));
            kvn_imgui_swatch_button("swatch", ImVec2(60.0f, 40.0f), swatch_cell);
            ImGui::End();
            ImGui::PopStyleColor(2);
        });
    }
    // The pixel at the centre of checkerboard cell (column, row).
    rgba cell_pixel(int column, int row) const {
        return pixel_at(static_cast<int>(swatch_x + swatch_cell * column + swatch_cell / 2),
                        static_cast<int>(swatch_y + swatch_cell * row + swatch_cell / 2));
    }
};

TEST_F(SwatchButtonPixels, ATranslucentColourShowsTheCheckerboardAndAnOpaqueOneIsFlat) {
    // Half-transparent red over ImGui's light (204) and dark (128) grey cells.
    draw_swatch(ImVec4(1.0f, 0.0f, 0.0f, 128.0f / 255.0f));
    const float t = 128.0f / 255.0f;
    const auto over = [t](float grey) {
        const auto red = static_cast<unsigned char>(grey + (255.0f - grey) * t + 0.5f);
        const auto other = static_cast<unsigned char>(grey * (1.0f - t) + 0.5f);
        return rgba{red, other, other, 255};
    };
    const rgba light = over(204.0f);
    const rgba dark = over(128.0f);
    const bool first_light = near_colour(cell_pixel(1, 1), light);
    ASSERT_TRUE(first_light || near_colour(cell_pixel(1, 1), dark));
    for (int row = 1; row < 9; ++row) {
        for (int column = 1; column < 13; ++column) {
            const bool like_first = (row + column) % 2 == 0;
            const rgba& wanted = like_first == first_light ? light : dark;
            EXPECT_TRUE(near_colour(cell_pixel(column, row), wanted)) << "cell " << column << ", " << row;
        }
    }

    draw_swatch(ImVec4(1.0f, 0.0f, 0.0f, 1.0f));
    for (int row = 1; row < 9; ++row) {
        for (int column = 1; column < 13; ++column) {
            EXPECT_TRUE(near_colour(cell_pixel(column, row), rgba{255, 0, 0, 255})) << "cell " << column << ", " << row;
        }
    }
}

}  // namespace
