// The capture commands of the main frame and what they ask the user: the
// file dialog and the "Video Compression" dialog answered by a fake user,
// the menu keep-alive timer, and letters lowered for the key receivers.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/menu.h>
#include <wx/radiobox.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/kvnApp.h"
#include "app/kvnFrame.h"
#include "app/kvn_capture_prompts.h"
#include "app/kvn_fake_shell_services.h"
#include "app/kvn_main_menu.h"
#include "dialogs/kvn_dialog_video_compression.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/desktop/kvn_key_to_lower.h"
#include "foundation/desktop/kvn_modal_dialogs.h"
#include "imgui/docking/kvn_layout_memory.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"
#include "widgets/kvn_app_context.h"
#include "widgets/undo/kvn_undo_history.h"

namespace {

// Checks the capture prompts alone, then the capture and menu handling of a real frame, then the
// lowering of key codes. No dialog blocks, because a fake user takes the place of the modal
// dialogs: it records what it was asked and returns an answer set beforehand, and the test
// compares the records afterwards. The frame's tests let events run after showing and after
// destroying the frame; the key test needs neither frame nor display.
void pump_events() {
    // Several short rounds instead of one, so that events which arrive late or are posted by a
    // handler are still picked up.
    for (int i = 0; i < 5; ++i) {
        while (wxTheApp->Pending()) wxTheApp->Dispatch();
        // Dispatch() above takes the toolkit's native events; this runs the handlers of events
        // queued within the program.
        wxTheApp->ProcessPendingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The user: answers the file dialog with `path` (empty: Cancel), picks
// `codec_row` in "Video Compression" and presses `compression_answer`.
class capture_user : public kvn_modal_dialogs {
public:
    kvn_file_dialog_answer show_file_dialog(wxWindow* parent, const kvn_file_dialog_request& request) override {
        // Recorded before the answer is chosen, so a cancelled question counts as a request too.
        requests.push_back(request);
        parents.push_back(parent);
        kvn_file_dialog_answer answer;
        answer.confirmed = !path.empty();
        answer.path = path;
        return answer;
    }
    int show_message_box(wxWindow*, const wxString& message, const wxString& caption, long style,
                         const wxPoint&) override {
        // Caption and message are joined by a bar, so one comparison checks both.
        boxes.push_back(caption + "|" + message);
        styles.push_back(style);
        return wxID_OK;
    }
    std::optional<wxString> show_text_entry(wxWindow*, const wxString&, const wxString&, const wxString&,
                                            long) override {
        return std::nullopt;
    }
    int show_modal_dialog(wxDialog& dialog) override {
        auto* compression = dynamic_cast<kvn_dialog_video_compression*>(&dialog);
        // Other dialogs are cancelled and leave no record, so only the compression dialog shows up
        // in titles.
        if (!compression) return wxID_CANCEL;
        titles.push_back(compression->GetTitle());
        // Must be read before the selection is set below, or it would hold the fake's own pick
        // instead of the row the dialog proposed.
        shown_rows.push_back(compression->choices()->GetSelection());
        std::vector<wxString> labels;
        for (unsigned i = 0; i < compression->choices()->GetCount(); ++i)
            labels.push_back(compression->choices()->GetString(i));
        // Replaced at each showing, unlike the growing lists: it holds the labels of the last
        // dialog only.
        offered = labels;
        // The row is picked even when the answer is Cancel, which lets a test prove that a
        // cancelled pick is not stored.
        compression->choices()->SetSelection(codec_row);
        return compression_answer;
    }

    wxString path;
    int codec_row = 0;
    int compression_answer = wxID_OK;
    std::vector<kvn_file_dialog_request> requests;
    std::vector<wxWindow*> parents;
    std::vector<wxString> boxes;
    std::vector<long> styles;
    std::vector<wxString> titles;
    std::vector<int> shown_rows;
    std::vector<wxString> offered;
};

class CapturePrompts : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(kvn_test::require_gui()) << "needs a display (run under xvfb-run)"; }
    kvn_test::scratch_config cfg;
    capture_user user;
    // Declared last because it is built from the two members above.
    kvn_capture_prompts prompts{user, cfg.store()};
};

TEST_F(CapturePrompts, TheFileDialogProposesTheNameAndCancelAnswersNothing) {
    EXPECT_FALSE(prompts.ask_file("capturesession_03.avi").has_value());
    user.path = "/shows/take1";
    EXPECT_EQ(prompts.ask_file("capturesession_04.avi"), std::optional<std::string>("/shows/take1"));
    ASSERT_EQ(user.requests.size(), 2u);
    // Index 1 is the confirmed question; index 0 is the cancelled one for capturesession_03.avi.
    const kvn_file_dialog_request& request = user.requests[1];
    EXPECT_EQ(request.message, "Avi file to write to");
    EXPECT_EQ(request.default_dir, "");
    EXPECT_EQ(request.default_file, "capturesession_04.avi");
    EXPECT_EQ(request.wildcard, "*.avi");
    EXPECT_EQ(request.window_name, "filedlg");
    EXPECT_EQ(user.parents[1], nullptr);

    prompts.show_message("To record, please turn on");
    EXPECT_EQ(user.boxes, std::vector<wxString>{"Message|To record, please turn on"});
    // Only the OK bit is tested, so the prompt may add other style flags.
    EXPECT_EQ(user.styles[0] & wxOK, wxOK);
}

TEST_F(CapturePrompts, VideoCompressionOffersThreeAndKeepsTheLastChoice) {
    EXPECT_EQ(cfg.store().get(kvn_settings::media_avi_codec), "rawvideo");
    user.codec_row = 1;
    EXPECT_EQ(prompts.choose_compression(), std::optional<avi_codec>(avi_codec::motion_jpeg));
    EXPECT_EQ(cfg.store().get(kvn_settings::media_avi_codec), "mjpeg");
    user.codec_row = 2;
    EXPECT_EQ(prompts.choose_compression(), std::optional<avi_codec>(avi_codec::ffv1));
    EXPECT_EQ(cfg.store().get(kvn_settings::media_avi_codec), "ffv1");
    // Cancel keeps the last choice.
    user.codec_row = 0;
    // The fake now picks row 0 and cancels; had that pick been stored, the setting would change
    // from ffv1 to rawvideo.
    user.compression_answer = wxID_CANCEL;
    EXPECT_FALSE(prompts.choose_compression().has_value());
    EXPECT_EQ(cfg.store().get(kvn_settings::media_avi_codec), "ffv1");
    // A value some other program wrote shows the uncompressed row.
    cfg.store().set(kvn_settings::media_avi_codec, "h264");
    user.compression_answer = wxID_OK;
    EXPECT_EQ(prompts.choose_compression(), std::optional<avi_codec>(avi_codec::uncompressed));

    EXPECT_EQ(user.titles, std::vector<wxString>(4, "Video Compression"));
    // Each dialog opens on the row of the value stored before it: rawvideo gives 0, mjpeg 1, ffv1
    // 2 (the cancelled one), and the unknown h264 falls back to 0.
    EXPECT_EQ(user.shown_rows, (std::vector<int>{0, 1, 2, 0}));
    EXPECT_EQ(user.offered, (std::vector<wxString>{"Full Frames (Uncompressed)", "Motion JPEG", "FFV1 (lossless)"}));
}

class CaptureCommands : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kvn_test::require_gui()) << "needs a display (run under xvfb-run)";
        frame_ = new kvnFrame(cfg_.store(), user_, nullptr, "capture", wxDefaultPosition, wxSize(400, 300));
        frame_->attach(&services_);
        frame_->attach_layout_memory(layout_memory_);
        // The menu is built from the frame's recent shows, so the frame must exist first. The
        // helper ends with SetUp, while the bar it gives up lives on with the frame.
        kvn_main_menu menu(frame_->show_commands().recent_shows());
        frame_->SetMenuBar(menu.take_bar());
        frame_->Show();
        pump_events();
    }
    void TearDown() override {
        // Still null when SetUp stopped for want of a display, since TearDown runs even then.
        // Destroy() may delay the deletion of a top-level window, hence the pumping after it.
        if (frame_) frame_->Destroy();
        pump_events();
    }
    void run(int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(frame_);
        // Handled before the call returns, so a test can check the outcome at once without
        // pumping.
        frame_->ProcessWindowEvent(event);
    }

    kvn_test::temp_home home_;
    kvn_test::scratch_config cfg_;
    capture_user user_;
    kvn_test::fake_shell_services services_;
    kvn_layout_memory layout_memory_;
    kvnFrame* frame_ = nullptr;
};

TEST_F(CaptureCommands, BeginAndEndBeforeAMasterOutputAskNothingAndSayNothing) {
    kvn_test::log_recorder log;
    run(kvn_main_menu::begin_capturing);
    run(kvn_main_menu::end_capturing);
    // No item issues the profiler's command: nothing answers it.
    run(kvn_main_menu::profiler_viewer);
    // Neither the file question nor the compression question may have been put to the user.
    EXPECT_TRUE(user_.requests.empty());
    EXPECT_TRUE(user_.titles.empty());
    for (const kvn_test::log_record& record : log.records())
        EXPECT_EQ(record.text.find("not available yet"), std::string::npos) << record.text;
}

TEST_F(CaptureCommands, TheMenuTimerRunsOnlyWhileAMenuIsOpen) {
    wxMenu* capture = frame_->GetMenuBar()->GetMenu(frame_->GetMenuBar()->FindMenu("Capture"));
    ASSERT_NE(capture, nullptr);
    EXPECT_FALSE(frame_->is_menu_timer_running());
    // No menu really pops up: the open and close events are made by hand and sent straight to the
    // frame.
    wxMenuEvent open(wxEVT_MENU_OPEN, 0, capture);
    frame_->ProcessWindowEvent(open);
    EXPECT_TRUE(frame_->is_menu_open());
    EXPECT_TRUE(frame_->is_menu_timer_running());
    wxMenuEvent close(wxEVT_MENU_CLOSE, 0, capture);
    frame_->ProcessWindowEvent(close);
    EXPECT_FALSE(frame_->is_menu_open());
    EXPECT_FALSE(frame_->is_menu_timer_running());
}

TEST_F(CaptureCommands, TheCaptureMenuOffersBeginOrEndAndSaysHowTheClockRuns) {
    kvn_undo_history history;
    kvnApp app(cfg_.store(), user_, history);
    // Without a menu: real time, and the state changes nothing.
    EXPECT_TRUE(app.is_realtime_clock());
    app.set_capture_menu_state(true);
    wxMenuBar* bar = frame_->GetMenuBar();
    wxMenu* capture = bar->GetMenu(bar->FindMenu("Capture"));
    ASSERT_NE(capture, nullptr);
    app.set_capture_menu(capture);
    // Goes through both states and back to the first, so each item is seen being switched on as
    // well as off.
    for (const bool recording : {true, false, true}) {
        app.set_capture_menu_state(recording);
        EXPECT_EQ(capture->IsEnabled(kvn_main_menu::begin_capturing), !recording);
        EXPECT_EQ(capture->IsEnabled(kvn_main_menu::end_capturing), recording);
    }
    // The loop left the state at recording, yet the clock is still real time: only the check item
    // below changes it.
    EXPECT_TRUE(app.is_realtime_clock());
    capture->Check(kvn_main_menu::record_in_fixed_frame_times, true);
    EXPECT_FALSE(app.is_realtime_clock());
    capture->Check(kvn_main_menu::record_in_fixed_frame_times, false);
    EXPECT_TRUE(app.is_realtime_clock());
    // The menu belongs to the frame's bar, so the app lets go of its pointer before the frame is
    // destroyed in TearDown.
    app.set_capture_menu(nullptr);
}

TEST(KeyToLower, LettersBecomeLowerCaseAndOtherKeysStay) {
    // '@' (64) and '[' (91) lie directly outside 'A' to 'Z' (65 to 90) and catch a range that is
    // one too wide; WXK_F1 stands for keys beyond the character codes.
    const std::pair<int, int> cases[] = {{'A', 'a'}, {65, 97},   {'Z', 'z'}, {'a', 'a'},      {'0', '0'},
                                         {13, 13},   {'@', '@'}, {'[', '['}, {WXK_F1, WXK_F1}};
    for (const auto& [code, lowered] : cases) {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        // Changes the event in place, so the result is read back from the same field.
        kvn_key_to_lower(event);
        EXPECT_EQ(event.m_keyCode, lowered) << code;
    }
}

}  // namespace
