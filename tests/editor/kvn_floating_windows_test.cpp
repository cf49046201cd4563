// Gathering the floating windows at the pointer: the script console when
// no modal dialog is shown, otherwise the dialog alone.
#include <gtest/gtest.h>

#include <vector>

#include <wx/dialog.h>

#include "editor/kvn_floating_windows.h"
#include "foundation/desktop/kvn_js_console_placement.h"
#include "support/kvn_test_env.h"

namespace {

// The fixture installs a console placement callback that only records the points it gets, so a
// test can tell whether gathering placed the console or moved a dialog. Each test gathers at
// chosen points and then compares the recorded points, and the dialog's rectangle where one is
// shown.
class FloatingWindows : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kvn_test::require_gui());
        set_js_console_placement([this](const wxPoint& point) { console_at.push_back(point); });
    }
    // The installed callback captures this fixture, so an empty one takes its place before the
    // fixture is destroyed.
    void TearDown() override { set_js_console_placement({}); }

    std::vector<wxPoint> console_at;
};

TEST_F(FloatingWindows, WithoutAModalDialogTheConsoleGoesToThePointer) {
    EXPECT_TRUE(kvn_collect_floating_windows().empty());
    kvn_gather_floating_windows(wxPoint(300, 200));
    kvn_gather_floating_windows(wxPoint(310, 205));
    EXPECT_EQ(console_at, (std::vector<wxPoint>{wxPoint(300, 200), wxPoint(310, 205)}));
}

TEST_F(FloatingWindows, AModalDialogFollowsThePointerAndTheConsoleStays) {
    wxDialog dialog(nullptr, wxID_ANY, "gathered", wxPoint(100, 100), wxSize(220, 160));
    std::vector<wxWindow*> collected;
    wxRect moved;
    // ShowModal() blocks until EndModal(), so the work is queued first and runs inside the
    // dialog's own event loop. The results go to locals that are checked once the loop has ended.
    dialog.CallAfter([&] {
        collected = kvn_collect_floating_windows();
        kvn_gather_floating_windows(wxPoint(640, 480));
        moved = dialog.GetRect();
        dialog.EndModal(wxID_OK);
    });
    dialog.ShowModal();
    EXPECT_EQ(collected, std::vector<wxWindow*>{&dialog});
    EXPECT_EQ(moved.GetPosition(), wxPoint(640, 480));
    EXPECT_EQ(moved.GetSize(), wxSize(220, 160)) << "the dialog keeps its size";
    EXPECT_TRUE(console_at.empty());
}

}  // namespace
