// The toolkit backend's frame time (from the engine time) and its cursor
// choice.
#include <gtest/gtest.h>
#include <imgui.h>

#include <wx/cursor.h>
#include <wx/frame.h>

#include "foundation/system/kvn_shell_state.h"
#include "imgui/backend/kvn_imgui_backend.h"
#include "imgui/backend/kvn_imgui_backend_data.h"
#include "imgui/backend/kvn_imgui_cursor_choice.h"
#include "kvn_imgui_backend_test_fixture.h"

namespace {

using ImGuiBackend = kvn_test::imgui_backend_test;

// Rows run in order against one backend, because each delta is measured from the row before.
// 5020.0 after 5000.0 gives 20 ms; 5020.9 falls in the same whole millisecond, so the difference
// of 0 is raised to 1 ms. Going back to 4000.0 also gives 1 ms, and 4100.0 gives 100 ms only if
// the earlier time became the new starting point.
TEST_F(ImGuiBackend, DeltaTimeFollowsTheEngineTime) {
    struct step {
        double engine_ms;
        float expected_seconds;
    };
    const step steps[] = {
        {5000.0, 1.0f / 60.0f},                    // first frame
        {5020.0, 0.020f},       {5020.9, 0.001f},  // the same whole millisecond: zero
        {4000.0, 0.001f},                          // the engine time went back
        {4100.0, 0.100f},
    };
    for (const step& s : steps) {
        kvn_shell::set_engine_time(s.engine_ms);
        imgui_wx_backend_update_time();
        // An unrounded 0.9 ms would miss the expected 0.001 s by 0.0001, ten times this tolerance.
        EXPECT_NEAR(ImGui::GetIO().DeltaTime, s.expected_seconds, 1e-5f) << "engine time " << s.engine_ms << " ms";
    }
}

// The second update is the one that matters: a stored time of 0 still means no previous frame, so
// it yields 1/60 s again and not the 1 ms of a repeated time.
TEST_F(ImGuiBackend, EngineTimeZeroCountsAsNoPreviousFrame) {
    kvn_shell::set_engine_time(0.0);
    imgui_wx_backend_update_time();
    imgui_wx_backend_update_time();
    EXPECT_NEAR(ImGui::GetIO().DeltaTime, 1.0f / 60.0f, 1e-6f);
}

TEST(ImGuiCursorChoice, ArrowIsLeftAloneUntilASpecialCursorWasSet) {
    struct cursor_case {
        ImGuiMouseCursor requested;
        bool imgui_draws_cursor;
        bool cursor_set;
        imgui_cursor_action expected;
    };
    // A request for no cursor, or ImGui drawing its own, gives hide whatever cursor_set says. Only
    // for a plain arrow does cursor_set decide the result.
    const cursor_case cases[] = {
        {ImGuiMouseCursor_Arrow, false, false, imgui_cursor_action::leave_alone},
        {ImGuiMouseCursor_Arrow, false, true, imgui_cursor_action::set_cursor},
        {ImGuiMouseCursor_TextInput, false, false, imgui_cursor_action::set_cursor},
        {ImGuiMouseCursor_NotAllowed, false, true, imgui_cursor_action::set_cursor},
        {ImGuiMouseCursor_None, false, false, imgui_cursor_action::hide},
        {ImGuiMouseCursor_None, false, true, imgui_cursor_action::hide},
        {ImGuiMouseCursor_Hand, true, false, imgui_cursor_action::hide},
        {ImGuiMouseCursor_Arrow, true, true, imgui_cursor_action::hide},
    };
    for (const cursor_case& c : cases)
        EXPECT_EQ(imgui_choose_cursor(c.requested, c.imgui_draws_cursor, c.cursor_set), c.expected)
            << "cursor " << c.requested << ", drawn by ImGui " << c.imgui_draws_cursor << ", set before "
            << c.cursor_set;
}

TEST_F(ImGuiBackend, MainFrameGetsTheRequestedCursorAndTheArrowOnceAfter) {
    const t_imgui_wx_backend_data* data = imgui_wx_backend_data();
    ASSERT_NE(data, nullptr);
    // NewFrame puts ImGui's cursor back to the arrow, so the request must follow it; it then lasts
    // until the next NewFrame, where update_time can read it.
    const auto request = [](ImGuiMouseCursor cursor) {
        ImGui::NewFrame();
        ImGui::SetMouseCursor(cursor);
        ImGui::Render();
    };
    const wxCursor program_cursor(wxCURSOR_CROSS);
    frame_->SetCursor(program_cursor);

    request(ImGuiMouseCursor_Arrow);
    imgui_wx_backend_update_time();
    EXPECT_TRUE(frame_->GetCursor().IsSameAs(program_cursor)) << "the program's cursor stays";

    request(ImGuiMouseCursor_Hand);
    imgui_wx_backend_update_time();
    // IsSameAs compares the shared data, so this needs the backend's own cursor object, not just
    // one of the same shape.
    EXPECT_TRUE(frame_->GetCursor().IsSameAs(*data->cursors[ImGuiMouseCursor_Hand]));
    EXPECT_TRUE(data->cursor_set);

    request(ImGuiMouseCursor_Arrow);
    imgui_wx_backend_update_time();
    EXPECT_TRUE(frame_->GetCursor().IsSameAs(*data->cursors[ImGuiMouseCursor_Arrow]));
    EXPECT_FALSE(data->cursor_set);

    frame_->SetCursor(program_cursor);
    // The arrow is still requested here, but cursor_set is already false, so the frame's cursor is
    // left alone.
    imgui_wx_backend_update_time();
    EXPECT_TRUE(frame_->GetCursor().IsSameAs(program_cursor)) << "the arrow is set only once";

    // Cursor changes forbidden: nothing is touched.
    ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    request(ImGuiMouseCursor_ResizeEW);
    imgui_wx_backend_update_time();
    EXPECT_TRUE(frame_->GetCursor().IsSameAs(program_cursor));
    EXPECT_FALSE(data->cursor_set);
}

}  // namespace
