// The status field: its "[ text ]" form, the frame rate while the pointer
// rests in the canvas's bottom-left corner (with the master that the remote
// sync follows), the keyboard-focus warning that wins over both, and the
// ImGui window it draws at its rectangle.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <optional>
#include <string>

#include <wx/frame.h>
#include <wx/log.h>
#include <wx/window.h>

#include "app/composition/kvn_app_editor_shell.h"
#include "app/kvnApp.h"
#include "editor/kvn_linksunten.h"
#include "foundation/system/kvn_shell_state.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_dispatch_test_support.h"
#include "widgets/kvn_frame_times.h"
#include "widgets/kvn_imgui_test_frame.h"

namespace {

// A canvas of 1700 x 600 pixels: 100 pixels a layout unit, 6 units high.
constexpr int canvas_width = 1700;
constexpr int canvas_height = 600;

// The program's editor shell with the keyboard focus and the remote-sync
// master a test sets (no focus answer: the toolkit's).
class status_test_shell : public kvn_app_editor_shell {
public:
    status_test_shell()
        : kvn_app_editor_shell(kvn_app_context::current().modal_dialogs(), kvn_app_context::current().undo_history()) {}
    wxString master_address() const override { return master; }
    bool program_has_keyboard_focus() const override {
        return focused ? *focused : kvn_app_editor_shell::program_has_keyboard_focus();
    }

    std::optional<bool> focused = true;
    wxString master;
};

class StatusField : public ::testing::Test {
protected:
    void SetUp() override {
        kvn_shell::set_canvas_size(canvas_width, canvas_height);
        field.attach(shell);
        // 29.97 frames a second.
        reset_frame_times();
        record_frame_time(0.0, 10);
        record_frame_time(1000.0 / 29.97, 10);
        field.set_bbox(kvn_rect(0.0f, 0.0f, 7.0f, 0.5f));
    }
    void TearDown() override { reset_frame_times(); }

    // One frame with the pointer at (x, y) canvas pixels from the
    // bottom-left corner; the text the field shows after it.
    std::string frame_with_pointer_at(int x, int y) {
        kvn_shell::advance_frame_counter();
        kvn_test::point_at(x, y);
        imgui.frame(0.0f, 0.0f, false, [this] { field.draw(); });
        return field.get_status_text().utf8_string();
    }

    kvn_test::imgui_test_context imgui{static_cast<float>(canvas_width), static_cast<float>(canvas_height)};
    // Outlives the field, which is attached to it.
    status_test_shell shell;
    kvn_linksunten field;
};

TEST_F(StatusField, TextIsShownInBrackets) {
    EXPECT_EQ(field.get_status_text(), "");
    field.set_status_text("Play");
    EXPECT_EQ(field.get_status_text(), "[ Play ]");
    EXPECT_EQ(frame_with_pointer_at(500, 300), "[ Play ]");
    field.set_status_text("");
    EXPECT_EQ(field.get_status_text(), "[  ]");
}

// The program's status texts reach the field attached to its editor shell
// while it exists, and nothing once it is gone.
TEST_F(StatusField, StatusTextsReachTheAttachedFieldWhileItExists) {
    {
        kvn_linksunten other;
        other.attach(shell);
        shell.set_status_text("Play");
        EXPECT_EQ(other.get_status_text(), "[ Play ]");
        EXPECT_EQ(field.get_status_text(), "");
    }
    shell.set_status_text("Stop");
}

TEST_F(StatusField, FrameRateWhileThePointerRestsInTheCorner) {
    const struct {
        int x, y;
        bool in_corner;
    } rows[] = {{10, 10, true}, {0, 0, true}, {49, 29, true}, {50, 10, false}, {10, 30, false}, {10, 500, false}};
    for (const auto& row : rows) {
        field.set_status_text("Trigger");
        EXPECT_EQ(frame_with_pointer_at(row.x, row.y), row.in_corner ? ".kvn 29.97fps" : "[ Trigger ]")
            << row.x << "," << row.y;
    }

    shell.master = "127.0.0.10";
    EXPECT_EQ(frame_with_pointer_at(10, 10), ".kvn 29.97fps - remote synced by 127.0.0.10");
    // Leaving the corner keeps the text until a widget sets another.
    EXPECT_EQ(frame_with_pointer_at(300, 10), ".kvn 29.97fps - remote synced by 127.0.0.10");
    field.set_status_text("Opacity");
    EXPECT_EQ(frame_with_pointer_at(300, 10), "[ Opacity ]");
}

TEST_F(StatusField, TheFocusWarningWins) {
    shell.focused = false;
    shell.master = "127.0.0.10";
    EXPECT_EQ(frame_with_pointer_at(10, 10), "KEYBOARD FOCUS LOST");
    field.set_status_text("Play");
    EXPECT_EQ(frame_with_pointer_at(500, 300), "KEYBOARD FOCUS LOST");
    shell.focused = true;
    field.set_status_text("Play");
    EXPECT_EQ(frame_with_pointer_at(500, 300), "[ Play ]");
}

// With the toolkit's own answer: no window of this test process has the
// keyboard.
TEST_F(StatusField, NoFocusedWindowMeansTheWarning) {
    ASSERT_TRUE(kvn_test::require_gui());
    shell.focused.reset();
    ASSERT_EQ(wxWindow::FindFocus(), nullptr);
    EXPECT_EQ(frame_with_pointer_at(10, 10), "KEYBOARD FOCUS LOST");
}

// The window covers the field's rectangle (layout units, y up) in window
// pixels, y down: x 0 to 7 units, the bottom 0.5 units of the canvas.
TEST_F(StatusField, TheWindowCoversTheFieldsRectangle) {
    frame_with_pointer_at(500, 300);
    const ImGuiWindow* window = ImGui::FindWindowByName("kvn_linksunten");
    ASSERT_NE(window, nullptr);
    EXPECT_FLOAT_EQ(window->Pos.x, 0.0f);
    EXPECT_NEAR(window->Pos.y, 550.0f, 0.01f);
    EXPECT_NEAR(window->Size.x, 700.0f, 0.01f);
    EXPECT_NEAR(window->Size.y, 50.0f, 0.01f);
    EXPECT_EQ(window->Flags & ImGuiWindowFlags_NoTitleBar, ImGuiWindowFlags_NoTitleBar);
}

// Until the main menu exists, the field is the operator's way to the log
// window: a click on it opens the window, hovering does not.
TEST_F(StatusField, AClickOpensTheLogWindow) {
    ASSERT_TRUE(kvn_test::require_gui());
    wxLog* const previous = wxLog::GetActiveTarget();
    const wxLogLevel level = wxLog::GetLogLevel();
    const wxString stamp = wxLog::GetTimestamp();
    {
        kvn_test::scratch_config config;
        kvnApp app(*config, kvn_app_context::current().modal_dialogs(), kvn_app_context::current().undo_history());
        shell.attach(&app);
        field.attach(shell);
        app.create_log_window();
        auto* window = dynamic_cast<wxLogWindow*>(wxLog::GetActiveTarget());
        ASSERT_NE(window, nullptr);
        ASSERT_FALSE(window->GetFrame()->IsShown());
        // Window pixels, y down: the field's window spans y 550 to 600.
        const auto frame = [this](float x, float y, bool down) {
            kvn_shell::advance_frame_counter();
            kvn_test::point_at(static_cast<int>(x), canvas_height - static_cast<int>(y));
            imgui.frame(x, y, down, [this] { field.draw(); });
        };
        frame(300.0f, 575.0f, false);
        // The test's own window took the front on appearing; in the program
        // nothing covers the field.
        ImGui::BringWindowToDisplayFront(ImGui::FindWindowByName("kvn_linksunten"));
        frame(300.0f, 575.0f, false);
        EXPECT_FALSE(window->GetFrame()->IsShown()) << "hovering";
        frame(300.0f, 575.0f, true);
        EXPECT_TRUE(window->GetFrame()->IsShown());
        window->GetFrame()->Hide();
        frame(300.0f, 575.0f, false);
        frame(300.0f, 200.0f, true);
        EXPECT_FALSE(window->GetFrame()->IsShown()) << "a click elsewhere";
        wxLog* made = wxLog::SetActiveTarget(previous);
        if (made != previous) delete made;
        shell.attach(nullptr);
    }
    wxLog::SetLogLevel(level);
    wxLog::SetTimestamp(stamp);
}

}  // namespace
