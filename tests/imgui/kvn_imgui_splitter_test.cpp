// The splitter driven through headless ImGui frames (fake pointer, no GL):
// the fraction kept clear of the minimum side, when the splitter widens, the
// columns taking the fraction once per widening, and a drag of the border.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include "imgui/docking/kvn_imgui_splitter.h"
#include "imgui/docking/middle_splitter_separator_helper.h"
#include "kvn_imgui_test_context.h"

namespace {

constexpr float splitter_pointer_y = 400.0f;

class Splitter : public ::testing::Test {
protected:
    Splitter() { imgui_.build_fonts(); }

    // One frame with the pointer at x and the left button as given.
    void frame(float pointer_x, bool left_down) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = ImVec2(pointer_x, splitter_pointer_y);
        io.MouseDown[0] = left_down;
        ImGui::NewFrame();
        middle_splitter_separator_helper(splitter_, fraction_, rect_);
        ImGui::Render();
    }
    void frames(int count, float pointer_x, bool left_down) {
        for (int i = 0; i < count; ++i) frame(pointer_x, left_down);
    }
    // Hovers the line until the splitter has widened and its columns have
    // taken the fraction.
    void widen() {
        const float line = rect_.x1 + rect_.width() * fraction_;
        frames(3, line - 3.0f, false);
        ASSERT_TRUE(splitter_.expanded());
        frame(line, false);
    }
    const ImGuiWindow& window() const { return *ImGui::FindWindowByName("test_splitter"); }

    kvn_test::imgui_context imgui_{1200.0f, 800.0f};
    kvn_imgui_splitter splitter_{"test_splitter", 300.0f};
    float fraction_ = 0.5f;
    const kvn_rect rect_{100.0f, 50.0f, 1100.0f, 750.0f};  // 1000 pixels wide
};

TEST_F(Splitter, TheFractionKeepsBothSidesAtTheMinimum) {
    struct clamp_case {
        float given;
        float kept;
    };
    for (const clamp_case c : {clamp_case{0.1f, 0.3f}, clamp_case{0.95f, 0.7f}, clamp_case{0.5f, 0.5f}}) {
        fraction_ = c.given;
        frame(5.0f, false);
        EXPECT_FLOAT_EQ(fraction_, c.kept) << "given " << c.given;
        // The thin window straddles the line: 3 pixels either side.
        EXPECT_FLOAT_EQ(window().Pos.x, rect_.x1 + 1000.0f * c.kept - 3.0f) << "given " << c.given;
        EXPECT_FLOAT_EQ(window().Size.x, 6.0f);
        EXPECT_FLOAT_EQ(window().Pos.y, rect_.y1);
        EXPECT_FLOAT_EQ(window().Size.y, rect_.height());
    }
}

TEST_F(Splitter, ThePointerWithinThreePixelsWidensTheSplitter) {
    const float line = 600.0f;
    frames(2, line - 3.0f, false);
    EXPECT_FALSE(splitter_.expanded()) << "hovered only from the second frame on";
    frame(line - 3.0f, false);
    ASSERT_TRUE(splitter_.expanded());
    frame(line - 3.0f, false);
    EXPECT_FLOAT_EQ(window().Pos.x, rect_.x1) << "the wide window covers the rectangle";
    EXPECT_FLOAT_EQ(window().Size.x, rect_.width());

    // 3.5 pixels away without a button: thin again, and it stays thin.
    frame(line - 3.5f, false);
    EXPECT_FALSE(splitter_.expanded());
    frames(3, line - 3.5f, false);
    EXPECT_FALSE(splitter_.expanded());
    EXPECT_FLOAT_EQ(window().Size.x, 6.0f);
    EXPECT_FLOAT_EQ(fraction_, 0.5f);
}

TEST_F(Splitter, TheColumnsTakeTheFractionOnlyWhenTheSplitterWidens) {
    fraction_ = 0.4f;
    widen();
    // A fraction changed while wide does not move the columns: holding the
    // button reads the columns' split back.
    fraction_ = 0.6f;
    frames(2, 700.0f, true);
    EXPECT_NEAR(fraction_, 0.4f, 1e-4f);

    frames(3, 200.0f, false);
    ASSERT_FALSE(splitter_.expanded());
    fraction_ = 0.55f;
    widen();
    frames(2, 700.0f, true);
    EXPECT_NEAR(fraction_, 0.55f, 1e-4f) << "the next widening takes the fraction again";
}

TEST_F(Splitter, DraggingTheBorderMovesTheFractionWithinTheMinimum) {
    widen();
    // The border at 600 can be taken within 4 pixels of it (ImGui's column
    // grip); the pixel right of it belongs to the column's content.
    frame(598.0f, true);
    frames(2, 698.0f, true);
    EXPECT_NEAR(fraction_, 0.6f, 1e-4f);
    EXPECT_TRUE(splitter_.expanded());
    frames(2, 1050.0f, true);
    EXPECT_NEAR(fraction_, 0.7f, 1e-4f) << "the right side keeps its 300 pixels";
    frames(2, 150.0f, true);
    EXPECT_NEAR(fraction_, 0.3f, 1e-4f) << "the left side keeps its 300 pixels";

    frames(3, 150.0f, false);
    EXPECT_FALSE(splitter_.expanded()) << "released away from the line";
    EXPECT_NEAR(fraction_, 0.3f, 1e-4f);
}

}  // namespace
