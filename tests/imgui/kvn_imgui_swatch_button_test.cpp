// The swatch button: its press (headless ImGui frames) and its fill, drawn
// into a GL canvas under Xvfb and read back: ImGui's checkerboard under a
// translucent colour, a flat fill for an opaque one.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <optional>

#include "foundation/gl/kvn_gl_shadow.h"
#include "imgui/kvn_imgui_font_texture.h"
#include "imgui/kvn_imgui_render.h"
#include "imgui/kvn_imgui_swatch_button.h"
#include "imgui/kvn_widget_imgui_dummy.h"
#include "kvn_imgui_test_context.h"
#include "support/kvn_test_env.h"
#include "support/kvn_test_gl.h"
#include "widgets/kvn_screen_rects.h"
#include "../widgets/kvn_imgui_test_frame.h"
#include "../widgets/kvn_widget_test_support.h"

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

using swatch_rgba = std::array<unsigned char, 4>;

// Within 2 of each colour channel: blending and rasterising round by 1.
::testing::AssertionResult near_swatch_colour(const swatch_rgba& seen, const swatch_rgba& wanted) {
    for (int i = 0; i < 3; ++i) {
        if (std::abs(seen[i] - wanted[i]) > 2) {
            return ::testing::AssertionFailure() << "pixel (" << int(seen[0]) << ", " << int(seen[1]) << ", "
                                                 << int(seen[2]) << "), wanted (" << int(wanted[0]) << ", "
                                                 << int(wanted[1]) << ", " << int(wanted[2]) << ") within 2 LSB";
        }
    }
    return ::testing::AssertionSuccess();
}

class SwatchButtonPixels : public kvn_test::registry_test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kvn_test::require_gui()) << "needs a display (run under xvfb-run)";
        window_ = std::make_unique<kvn_test::gl_window>(swatch_canvas_width, swatch_canvas_height);
        ASSERT_TRUE(window_->ok());
        gl_shadow() = kvn_gl_shadow{};
        registry_test::SetUp();
        imgui_.emplace(static_cast<float>(swatch_canvas_width), static_cast<float>(swatch_canvas_height));
        imgui_->build_fonts();
        imgui_create_font_texture();
        reset_screen_rects();
        glEnableClientState(GL_VERTEX_ARRAY);
    }
    void TearDown() override {
        imgui_placeholder_widgets().clear();
        if (imgui_) {
            imgui_destroy_font_texture();
            imgui_.reset();
        }
        registry_test::TearDown();
        reset_screen_rects();
        window_.reset();
    }

    // Draws one swatch button in the button colour over a black window.
    void draw_swatch(const ImVec4& colour) {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(swatch_canvas_width, swatch_canvas_height));
        ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0.0f, 0.0f, 0.0f, 1.0f));
        ImGui::PushStyleColor(ImGuiCol_Button, colour);
        ImGui::Begin("swatch window", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        ImGui::SetCursorScreenPos(ImVec2(swatch_x, swatch_y));
        kvn_imgui_swatch_button("swatch", ImVec2(60.0f, 40.0f), swatch_cell);
        ImGui::End();
        ImGui::PopStyleColor(2);
        ImGui::Render();
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        reset_screen_rects();
        imgui_render_draw_data(ImGui::GetDrawData());
        glFinish();
    }
    // The pixel in checkerboard cell (column, row) of the swatch, at the
    // cell's centre.
    swatch_rgba cell_pixel(int column, int row) const {
        const int x = static_cast<int>(swatch_x + swatch_cell * column + swatch_cell / 2);
        const int y = static_cast<int>(swatch_y + swatch_cell * row + swatch_cell / 2);
        return window_->read_pixel(x, swatch_canvas_height - 1 - y);
    }

    std::unique_ptr<kvn_test::gl_window> window_;
    std::optional<kvn_test::imgui_context> imgui_;
};

TEST_F(SwatchButtonPixels, ATranslucentColourShowsTheCheckerboardAndAnOpaqueOneIsFlat) {
    // Half-transparent red over ImGui's light (204) and dark (128) grey cells.
    draw_swatch(ImVec4(1.0f, 0.0f, 0.0f, 128.0f / 255.0f));
    const float t = 128.0f / 255.0f;
    const auto over = [t](float grey) {
        const auto red = static_cast<unsigned char>(grey + (255.0f - grey) * t + 0.5f);
        const auto other = static_cast<unsigned char>(grey * (1.0f - t) + 0.5f);
        return swatch_rgba{red, other, other, 255};
    };
    const swatch_rgba light = over(204.0f);
    const swatch_rgba dark = over(128.0f);
    const bool first_light = near_swatch_colour(cell_pixel(1, 1), light);
    ASSERT_TRUE(first_light || near_swatch_colour(cell_pixel(1, 1), dark));
    for (int row = 1; row < 9; ++row) {
        for (int column = 1; column < 13; ++column) {
            const bool like_first = (row + column) % 2 == 0;
            const swatch_rgba& wanted = like_first == first_light ? light : dark;
            EXPECT_TRUE(near_swatch_colour(cell_pixel(column, row), wanted)) << "cell " << column << ", " << row;
        }
    }

    draw_swatch(ImVec4(1.0f, 0.0f, 0.0f, 1.0f));
    for (int row = 1; row < 8; ++row) {
        for (int column = 1; column < 12; ++column) {
            EXPECT_TRUE(near_swatch_colour(cell_pixel(column, row), swatch_rgba{255, 0, 0, 255}))
                << "cell " << column << ", " << row;
        }
    }
}

}  // namespace
