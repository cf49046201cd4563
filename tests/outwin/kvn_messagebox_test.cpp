// The program's message box: shown through the dialog seam while message
// boxes are on, answered at once by its style while they are off; and the
// monitor layer's display settings change, which this system refuses.
#include <gtest/gtest.h>

#include <wx/defs.h>

#include "foundation/config/kvn_config.h"
#include "foundation/desktop/kvn_messagebox.h"
#include "foundation/desktop/kvn_monitor_info.h"
#include "foundation/files/kvn_fake_modal_dialogs.h"
#include "foundation/report/kvn_report.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"

namespace {

// Checks which answer a message box returns and when a change of display settings is accepted.
// With message boxes switched off in the configuration, ShowModal works out its answer from the
// style and the fake dialogs record nothing. With them on, the box goes to the fake, which records
// it and returns the answer set beforehand. The display test needs no box: it compares requests
// with a monitor filled in by hand and reads the refusals from the log.
class MessageBox : public ::testing::Test {
protected:
    // The box is a window of the toolkit, made even when it answers at once.
    void SetUp() override { ASSERT_TRUE(kvn_test::require_gui()); }

    kvn_test::temp_home home;
    kvn_test::scratch_config config;
    kvn_test::fake_modal_dialogs dialogs;
};

TEST_F(MessageBox, UnattendedAnswersFollowTheStyle) {
    struct row {
        const char* what;
        long style;
        int answer;
    };
    // Only a bare wxOK answers wxID_OK; adding an icon already turns the answer into wxID_YES.
    // Among the Yes/No styles, wxNO_DEFAULT is what changes the answer to No.
    const row rows[] = {
        {"plain OK", wxOK, wxID_OK},
        {"OK with an icon", wxOK | wxICON_WARNING, wxID_YES},
        {"Yes and No", wxYES_NO, wxID_YES},
        {"Yes, No and Cancel", wxYES_NO | wxCANCEL | wxICON_QUESTION, wxID_YES},
        {"No as the default", wxYES_NO | wxCANCEL | wxNO_DEFAULT | wxICON_QUESTION, wxID_NO},
    };
    bind_report_settings(*config);
    // Switched off in the same configuration that each box receives below.
    config->set(kvn_settings::stability_open_error_message_boxes, false);
    for (const row& r : rows) {
        kvn_messagebox box(dialogs, *config, nullptr, "text", "caption", r.style);
        EXPECT_EQ(box.ShowModal(), r.answer) << r.what;
    }
    EXPECT_TRUE(dialogs.boxes().empty()) << "nothing is shown while message boxes are off";
}

TEST_F(MessageBox, ShownWhileMessageBoxesAreOn) {
    // The rows above answer Yes for Yes/No styles without wxNO_DEFAULT, so a No here can only come
    // from the dialog.
    dialogs.answer_box(wxID_NO);
    kvn_messagebox box(dialogs, *config, nullptr, "Load monitor configuration ?", "Monitor configuration",
                       wxYES_NO | wxCANCEL);
    EXPECT_EQ(box.ShowModal(), wxID_NO);
    ASSERT_EQ(dialogs.boxes().size(), 1u);
    EXPECT_EQ(dialogs.boxes()[0].message, "Load monitor configuration ?");
    EXPECT_EQ(dialogs.boxes()[0].caption, "Monitor configuration");
    EXPECT_EQ(dialogs.boxes()[0].style, wxYES_NO | wxCANCEL);
}

TEST(DisplaySettings, OnlyTheSettingsAMonitorHasAreAccepted) {
    kvn_test::temp_home home;
    kvn_test::scratch_config config;
    kvn_test::log_recorder log;
    reset_error_session();
    kvn_monitor_info monitor;
    // The requests below are measured against this position and size: 1280 by 720 at x 1920.
    monitor.geometry = wxRect(1920, 0, 1280, 720);
    monitor.mode_width = 1280;
    monitor.mode_height = 720;
    monitor.device_name = L"DP-1";

    // All four numbers match the monitor, so the call succeeds and logs no error.
    EXPECT_TRUE(change_display_settings(monitor, 1920, 0, 1280, 720)) << "nothing to change";
    EXPECT_TRUE(log.texts(wxLOG_Error).empty());

    // This request changes only the position and the next one only the size; either difference is
    // enough for a refusal.
    EXPECT_FALSE(change_display_settings(monitor, 0, 0, 1280, 720));
    EXPECT_FALSE(change_display_settings(monitor, 1920, 0, 1920, 1080));
    const auto errors = log.texts(wxLOG_Error);
    // Each refused call logs one error, and the accepted one before them adds none.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("S028: Changing the display mode is not supported on this system: DP-1"),
              std::string::npos)
        << errors[0];
}

}  // namespace
