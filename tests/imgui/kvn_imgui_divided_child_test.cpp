// Divided child panes driven through headless ImGui frames (fake pointer, no
// GL): the limits, a drag past them and its commit on release, the pane
// with no room, an open upper limit, the cursor requests, and the offset
// kept in the settings.
#include <gtest/gtest.h>

#include <imgui.h>

#include <vector>

#include "foundation/config/kvn_config.h"
#include "imgui/docking/kvn_imgui_divided_child.h"
#include "imgui/docking/kvn_imgui_divider_state.h"
#include "imgui/docking/kvn_imgui_splitter.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"
#include "widgets/kvn_imgui_test_frame.h"

namespace {

// The test window's content starts at (8, 8) (ImGui's window padding); the
// handle starts one pixel above the pane's end (half of item spacing 4 less
// the handle's 6) and is 6 pixels thick.
constexpr float divided_content_start = 8.0f;
constexpr float divided_pointer_across = 100.0f;

class DividedChild : public ::testing::Test {
protected:
    void SetUp() override { fresh_state(); }

    // A new divider whose cursor requests the test keeps.
    void fresh_state() {
        state_ = kvn_imgui_divider_state();
        state_.cursor_sink = [this](kvn_divider_cursor c) { cursors_.push_back(c); };
    }

    // One frame with the pointer at `along` on the divided axis; the pane's
    // size and the function's answer are kept.
    void frame(float along, bool left_down, kvn_imgui_divider_limits limits, float base, bool vertical = true) {
        const float x = vertical ? divided_pointer_across : along;
        const float y = vertical ? along : divided_pointer_across;
        imgui_.frame(x, y, left_down, [&] {
            answer_ = kvn_imgui_divided_child(state_, limits, "pane", base, vertical, false, 0);
            pane_ = ImGui::GetWindowSize();
            ImGui::EndChild();
        });
    }
    float pane_height() const { return pane_.y; }
    // A point on the handle of a pane of the given extent.
    static float on_handle(float extent) { return divided_content_start + extent + 2.0f; }

    kvn_test::imgui_test_context imgui_{1000.0f, 1000.0f};
    kvn_imgui_divider_state state_;
    std::vector<kvn_divider_cursor> cursors_;
    bool answer_ = false;
    ImVec2 pane_;
};

TEST_F(DividedChild, ADragPastTheLowerLimitStopsThereAndCommitsOnRelease) {
    const kvn_imgui_divider_limits limits{40.0f, 500.0f};
    frame(900.0f, false, limits, 500.0f);
    EXPECT_TRUE(answer_);
    EXPECT_FLOAT_EQ(pane_height(), 500.0f);
    EXPECT_FLOAT_EQ(state_.offset, 0.0f);

    frame(on_handle(500.0f), false, limits, 500.0f);  // hovered from now on
    frame(on_handle(500.0f), true, limits, 500.0f);
    frame(on_handle(500.0f) - 600.0f, true, limits, 500.0f);
    EXPECT_FLOAT_EQ(pane_height(), 40.0f) << "the drag stops at the lower limit";
    EXPECT_FLOAT_EQ(state_.drag, -460.0f);
    EXPECT_FLOAT_EQ(state_.offset, 0.0f) << "nothing committed while held";
    EXPECT_TRUE(state_.dragging);

    frame(on_handle(500.0f) - 600.0f, false, limits, 500.0f);
    EXPECT_FALSE(state_.dragging);
    EXPECT_FLOAT_EQ(state_.offset, -460.0f);
    EXPECT_FLOAT_EQ(state_.drag, 0.0f);
    frame(900.0f, false, limits, 500.0f);
    EXPECT_FLOAT_EQ(pane_height(), 40.0f);
}

TEST_F(DividedChild, AStoredOffsetOutOfTheLimitsIsClampedOnFirstUse) {
    struct clamp_case {
        float offset;
        float pane;
        float offset_after;
    };
    const kvn_imgui_divider_limits limits{40.0f, 500.0f};
    for (const clamp_case c : {clamp_case{250.0f, 500.0f, 200.0f}, clamp_case{-290.0f, 40.0f, -260.0f},
                               clamp_case{-100.0f, 200.0f, -100.0f}}) {
        state_.offset = c.offset;
        frame(950.0f, false, limits, 299.6f);  // the base rounds to 300
        EXPECT_FLOAT_EQ(pane_height(), c.pane) << "offset " << c.offset;
        EXPECT_FLOAT_EQ(state_.offset, c.offset_after) << "offset " << c.offset;
    }
}

TEST_F(DividedChild, WithNoRoomThePaneIsOnePixelAndBegun) {
    struct no_room_case {
        kvn_imgui_divider_limits limits;
        float base;
    };
    // A window smaller than both margins (limits crossed below 0), and a
    // lower limit of 0 reached.
    for (const no_room_case c : {no_room_case{{100.0f, -20.0f}, 40.0f}, no_room_case{{0.0f, 500.0f}, 0.0f}}) {
        fresh_state();
        frame(950.0f, false, c.limits, c.base);
        EXPECT_TRUE(answer_);
        EXPECT_FLOAT_EQ(pane_height(), 1.0f) << "base " << c.base;
    }
}

TEST_F(DividedChild, AnUpperLimitOfZeroLeavesThePaneWithoutUpperBound) {
    const kvn_imgui_divider_limits limits{40.0f, 0.0f};
    frame(950.0f, false, limits, 300.0f);
    EXPECT_FLOAT_EQ(pane_height(), 300.0f);
    frame(on_handle(300.0f), false, limits, 300.0f);
    frame(on_handle(300.0f), true, limits, 300.0f);
    frame(on_handle(300.0f) + 500.0f, true, limits, 300.0f);
    EXPECT_FLOAT_EQ(pane_height(), 800.0f);
    frame(on_handle(300.0f) + 500.0f, false, limits, 300.0f);
    EXPECT_FLOAT_EQ(state_.offset, 500.0f);
}

TEST_F(DividedChild, TheHandleAsksForTheSizingCursorOfItsAxisAndTheStandardOneAfter) {
    struct cursor_case {
        bool vertical;
        kvn_divider_cursor sizing;
    };
    const kvn_imgui_divider_limits limits{40.0f, 500.0f};
    for (const cursor_case c :
         {cursor_case{true, kvn_divider_cursor::north_south}, cursor_case{false, kvn_divider_cursor::west_east}}) {
        fresh_state();
        cursors_.clear();
        frame(950.0f, false, limits, 200.0f, c.vertical);
        EXPECT_TRUE(cursors_.empty());
        frame(on_handle(200.0f), false, limits, 200.0f, c.vertical);
        frame(on_handle(200.0f), false, limits, 200.0f, c.vertical);
        ASSERT_FALSE(cursors_.empty()) << "vertical " << c.vertical;
        EXPECT_EQ(cursors_.back(), c.sizing);
        frame(on_handle(200.0f), true, limits, 200.0f, c.vertical);
        frame(on_handle(200.0f) + 50.0f, true, limits, 200.0f, c.vertical);
        EXPECT_EQ(cursors_.back(), c.sizing);
        EXPECT_FLOAT_EQ(c.vertical ? pane_.y : pane_.x, 250.0f);
        const std::size_t before_release = cursors_.size();
        frame(on_handle(200.0f) + 50.0f, false, limits, 200.0f, c.vertical);  // released: committed
        frame(950.0f, false, limits, 200.0f, c.vertical);
        ASSERT_GT(cursors_.size(), before_release);
        EXPECT_EQ(cursors_.back(), kvn_divider_cursor::standard) << "vertical " << c.vertical;
        EXPECT_FLOAT_EQ(state_.offset, 50.0f);
        EXPECT_FALSE(state_.dragging);
    }
}

TEST(DividerPosition, TheOffsetIsStoredUnderItsIdAndAMissingOneIsWritten) {
    kvn_test::temp_home home;
    kvn_test::scratch_config config;
    kvn_imgui_divider_state divider("render_window_divider");
    divider.offset = 12.0f;
    kvn_imgui_splitter::load_position(*config, divider);
    EXPECT_FLOAT_EQ(divider.offset, 0.0f);
    EXPECT_DOUBLE_EQ(config->get_double("/dividers/render_window_divider", "delta", 99.0), 0.0)
        << "the missing setting was written";

    divider.offset = -460.0f;
    kvn_imgui_splitter::store_position(*config, divider);
    EXPECT_DOUBLE_EQ(config->get_double("/dividers/render_window_divider", "delta", 99.0), -460.0);
    kvn_imgui_divider_state again("render_window_divider");
    kvn_imgui_splitter::load_position(*config, again);
    EXPECT_FLOAT_EQ(again.offset, -460.0f);
}

}  // namespace
