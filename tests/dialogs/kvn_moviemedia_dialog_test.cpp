// The codec dialog shown for real under the toolkit and ended the way a
// user ends it: a button (with or without the box ticked) or closing it.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <functional>
#include <memory>

#include "dialogs/kvn_ffmpegdialog.h"
#include "dialogs/kvn_show_ffmpegdialog.h"
#include "foundation/system/kvn_shell_state.h"
#include "support/kvn_test_env.h"
#include "widgets/kvn_app_context.h"

namespace {

// Looks for the dialog among the toolkit's top-level windows and accepts it once it is modal. One
// that is built but not yet running its modal loop is passed over, because there would be nothing
// to end.
kvn_ffmpegdialog* shown_ffmpeg_dialog() {
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<kvn_ffmpegdialog*>(window); dialog && dialog->IsModal()) return dialog;
    return nullptr;
}

// Acts on the dialog once it is shown modally.
class dialog_user {
public:
    // Must be constructed before the blocking call that shows the dialog. The timer ticks every 20
    // ms inside the modal loop, and a tick that finds no modal dialog just waits for the next one.
    explicit dialog_user(std::function<void(kvn_ffmpegdialog&)> act) : act_(std::move(act)) {
        timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            kvn_ffmpegdialog* dialog = shown_ffmpeg_dialog();
            if (!dialog) return;
            // Stopped before acting, so that a later tick can't act on the dialog a second time.
            timer_.Stop();
            // Copied now, because the dialog belongs to the code that shows it and may be gone
            // when the test compares the title.
            title = dialog->GetTitle();
            act_(*dialog);
        });
        timer_.Start(20);
    }
    wxString title;

private:
    std::function<void(kvn_ffmpegdialog&)> act_;
    wxTimer timer_;
};

void press(kvn_ffmpegdialog& dialog, int id) {
    auto* button = dynamic_cast<wxButton*>(dialog.FindWindow(id));
    // A failed ASSERT leaves this function but not its caller. The click is then never sent, and a
    // dialog waiting for it would stay open.
    ASSERT_NE(button, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

}  // namespace

TEST(MovieCodecDialog, ShownOverTheMainFrameAndEnded) {
    if (!kvn_test::require_gui()) GTEST_SKIP() << "no display";
    auto* frame = new wxFrame(nullptr, wxID_ANY, "main");
    frame->Show();
    // The show call below is given no parent window, so the main frame is registered here first.
    kvn_shell::set_main_windows(frame, nullptr);

    struct dialog_case {
        const char* name;
        std::function<void(kvn_ffmpegdialog&)> act;
        bool internal;
        bool remember;
    };
    // Closing must give the same answer as "External Codec", which fits the escape id checked
    // further down: both end as not internal and not remembered.
    const dialog_case cases[] = {
        {"Internal Codec, remembered",
         [](kvn_ffmpegdialog& d) {
             // Ticked before the button is pressed, because the press ends the dialog.
             d.remember_box()->SetValue(true);
             press(d, 5100);
         },
         true, true},
        {"External Codec", [](kvn_ffmpegdialog& d) { press(d, 5101); }, false, false},
        {"closed", [](kvn_ffmpegdialog& d) { d.Close(); }, false, false},
    };
    for (const dialog_case& c : cases) {
        SCOPED_TRACE(c.name);
        dialog_user user(c.act);
        const kvn_ffmpeg_codec_choice choice =
            kvn_show_ffmpegdialog(kvn_app_context::current().modal_dialogs(), "/films/a movie.mp4");
        EXPECT_EQ(choice.internal, c.internal);
        EXPECT_EQ(choice.remember, c.remember);
        EXPECT_EQ(user.title, "/films/a movie.mp4");
    }

    // Its texts and buttons.
    kvn_ffmpegdialog dialog(frame, wxID_ANY, "title");
    EXPECT_EQ(dialog.GetParent(), frame);
    EXPECT_EQ(dynamic_cast<wxButton*>(dialog.FindWindow(5100))->GetLabel(), "Internal Codec");
    EXPECT_EQ(dynamic_cast<wxButton*>(dialog.FindWindow(5101))->GetLabel(), "External Codec");
    EXPECT_EQ(dialog.GetAffirmativeId(), 5100);
    EXPECT_EQ(dialog.GetEscapeId(), 5101);
    EXPECT_EQ(dialog.remember_box()->GetLabel(), "Remember for this file");
    EXPECT_FALSE(dialog.remember_box()->GetValue());
    // Each label that equals one of the two sentences adds one, and other labels add nothing.
    int texts = 0;
    for (wxWindow* child : dialog.GetChildren())
        if (auto* text = dynamic_cast<wxStaticText*>(child))
            texts += text->GetLabel() == "Choose Internal vs. External Codec" ||
                     text->GetLabel() == "In Doubt, Choose 'External'";
    EXPECT_EQ(texts, 2);

    // Withdrawn before the frame goes, so that the shell state does not keep a pointer to a
    // deleted window. Destroy() only queues the frame, so the dialog above, its child on the
    // stack, is destroyed first when the test returns.
    kvn_shell::set_main_windows(nullptr, nullptr);
    frame->Destroy();
}
