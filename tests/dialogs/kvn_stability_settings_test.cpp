// The "Stability and Performance" command: the dialog filled from the
// settings, what OK writes and in which order, a stored frame rate outside
// the slider's range, Cancel and the close box writing nothing, the place
// it opens at with and without Ctrl held, and the dialog's "Set password"
// button.
#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/slider.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dialogs/kvn_dialogperfstab.h"
#include "dialogs/kvn_stability_settings_command.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_password_record.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/desktop/kvn_toolkit_dialogs.h"
#include "foundation/system/kvn_shell_state.h"
#include "kvn_answering_dialogs.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"
#include "tinyxml.h"

namespace {

namespace s = kvn_settings;

class StabilitySettings : public ::testing::Test {
protected:
    void SetUp() override {
        if (!kvn_test::require_gui()) GTEST_SKIP() << "no display";
    }
    kvn_test::temp_home home;
    kvn_test::scratch_config config;
};

TEST_F(StabilitySettings, DefaultsShownAndOkWritesThemInOrder) {
    // Runs when the dialog is shown further down, after the controls are loaded and the window is
    // moved, so it sees the dialog as a user would. Its wxID_OK becomes the modal result.
    kvn_test::answering_dialogs dialogs([](wxDialog& dialog) {
        auto& shown = dynamic_cast<kvn_dialogperfstab&>(dialog);
        EXPECT_EQ(shown.GetTitle(), "Stability and Performance");
        EXPECT_TRUE(shown.error_boxes()->GetValue());
        EXPECT_EQ(shown.framerate()->GetValue(), 30);
        EXPECT_FALSE(shown.flood_guard()->GetValue());
        EXPECT_FALSE(shown.vsync()->GetValue());
        EXPECT_TRUE(shown.optimize_ssd()->GetValue());
        EXPECT_TRUE(shown.power()->GetValue());
        EXPECT_EQ(shown.GetPosition(), wxPoint(50, 50));
        return wxID_OK;
    });
    kvn_test::scratch_config written;
    // The command reads one store and writes another, so that only its
    // writes show in the second.
    kvn_stability_settings_command reader(*config, dialogs);
    kvn_dialogperfstab dialog(nullptr, dialogs, *config);
    reader.load_controls(dialog);
    // Loading and storing are called separately here, without run(), so the test puts the window
    // in place itself. This is the position expected back as posx and posy.
    dialog.Move(50, 50);
    ASSERT_EQ(dialogs.show_modal_dialog(dialog), wxID_OK);
    kvn_stability_settings_command(*written, dialogs).store_controls(dialog);
    // Lists the attribute names of a section in document order. TinyXML appends a new attribute at
    // the end, so in a store that starts empty this is the order of writing. A section that does
    // not exist gives an empty list. The names are copied into strings because the section copy is
    // freed on return.
    auto keys = [&](const char* section) {
        std::vector<std::string> names;
        const std::unique_ptr<TiXmlElement> copy = written->get_section_copy(section);
        for (const TiXmlAttribute* a = copy ? copy->FirstAttribute() : nullptr; a; a = a->Next())
            names.push_back(a->Name());
        return names;
    };
    // Whole lists are compared, so a key too many, a key missing and a changed order all fail.
    EXPECT_EQ(keys("/performance/"),
              (std::vector<std::string>{"framerate", "vsync", "checkbox_optimize_ssd", "prevent_queue_flood"}));
    EXPECT_EQ(keys("/stability/"), (std::vector<std::string>{"open_error_message_boxes", "power_management"}));
    EXPECT_EQ(keys("/dialogStability/"), (std::vector<std::string>{"posx", "posy"}));
    EXPECT_EQ(written->get(s::performance_framerate), 30);
    // Switches are stored as 0 or 1. The default of -1 keeps a missing key apart from a stored 0,
    // which a read as a bool could not.
    EXPECT_EQ(written->get_int("/performance/", "vsync", -1), 0);
    EXPECT_EQ(written->get_int("/performance/", "checkbox_optimize_ssd", -1), 1);
    EXPECT_EQ(written->get_int("/performance/", "prevent_queue_flood", -1), 0);
    EXPECT_EQ(written->get_int("/stability/", "open_error_message_boxes", -1), 1);
    EXPECT_EQ(written->get_int("/stability/", "power_management", -1), 1);
    EXPECT_EQ(written->get_int("/dialogStability/", "posx", -1), 50);
    EXPECT_EQ(written->get_int("/dialogStability/", "posy", -1), 50);
}

TEST_F(StabilitySettings, AStoredRateOutsideTheRangeShowsAndIsWrittenAtTheNearerEnd) {
    // The range is 1 to 240: 300 becomes 240, while 0 and -5 both become 1. The last pair, 240,
    // shows that the upper end itself is allowed and left alone.
    for (const auto& [stored, shown] : {std::pair{300, 240}, std::pair{0, 1}, std::pair{-5, 1}, std::pair{240, 240}}) {
        config->set(s::performance_framerate, stored);
        // Lies outside the slider's range, so it still being there means that the dialog was never
        // shown.
        int seen = -1;
        kvn_test::answering_dialogs dialogs([&seen](wxDialog& dialog) {
            seen = dynamic_cast<kvn_dialogperfstab&>(dialog).framerate()->GetValue();
            return wxID_OK;
        });
        kvn_stability_settings_command(*config, dialogs).run(nullptr);
        EXPECT_EQ(seen, shown) << stored;
        // OK writes what the slider holds, not what was read, so a stored 300 is replaced by 240
        // even though the user touched nothing.
        EXPECT_EQ(config->get(s::performance_framerate), shown) << stored;
    }
}

TEST_F(StabilitySettings, OkWritesTheChangedControls) {
    // Each switch is set to the opposite of its default and the rate to another value, so a
    // control that is not written back shows up as an unchanged setting.
    kvn_test::answering_dialogs dialogs([](wxDialog& dialog) {
        auto& shown = dynamic_cast<kvn_dialogperfstab&>(dialog);
        shown.framerate()->SetValue(60);
        shown.vsync()->SetValue(true);
        shown.flood_guard()->SetValue(true);
        shown.error_boxes()->SetValue(false);
        shown.power()->SetValue(false);
        shown.optimize_ssd()->SetValue(false);
        // The window is moved while it is open, so the place stored must be the one at the end and
        // not the one it opened at.
        shown.Move(321, 123);
        return wxID_OK;
    });
    EXPECT_EQ(kvn_stability_settings_command(*config, dialogs).run(nullptr), wxID_OK);
    EXPECT_EQ(config->get(s::performance_framerate), 60);
    EXPECT_TRUE(config->get(s::performance_vsync));
    EXPECT_TRUE(config->get(s::performance_prevent_queue_flood));
    EXPECT_FALSE(config->get(s::stability_open_error_message_boxes));
    EXPECT_FALSE(config->get(s::stability_power_management));
    EXPECT_FALSE(config->get(s::performance_checkbox_optimize_ssd));
    EXPECT_EQ(config->get_int("/dialogStability/", "posx", -1), 321);
    EXPECT_EQ(config->get_int("/dialogStability/", "posy", -1), 123);
}

TEST_F(StabilitySettings, CancelAndTheCloseBoxWriteNothing) {
    // Every value set here differs from its default, so a single stray write would show in the
    // checks at the end. Both rounds share it and the same store.
    const auto change_everything = [](kvn_dialogperfstab& shown) {
        shown.framerate()->SetValue(99);
        shown.vsync()->SetValue(true);
        shown.error_boxes()->SetValue(false);
        shown.Move(400, 400);
    };
    {
        kvn_test::answering_dialogs dialogs([&](wxDialog& dialog) {
            change_everything(dynamic_cast<kvn_dialogperfstab&>(dialog));
            return wxID_CANCEL;
        });
        EXPECT_EQ(kvn_stability_settings_command(*config, dialogs).run(nullptr), wxID_CANCEL);
    }
    {
        kvn_toolkit_dialogs toolkit;
        // The real toolkit runs the modal loop in this round, so the closing has to be arranged
        // before run() blocks.
        kvn_test::when_shown_modally<kvn_dialogperfstab>([&](kvn_dialogperfstab& shown) {
            change_everything(shown);
            shown.Close();
        });
        EXPECT_EQ(kvn_stability_settings_command(*config, toolkit).run(nullptr), wxID_CANCEL);
    }
    EXPECT_EQ(config->get(s::performance_framerate), 30);
    EXPECT_FALSE(config->get(s::performance_vsync));
    EXPECT_TRUE(config->get(s::stability_open_error_message_boxes));
    // Reading the place writes its default; nothing else reaches it.
    EXPECT_EQ(config->get_int("/dialogStability/", "posx", -1), 50);
    EXPECT_EQ(config->get_int("/dialogStability/", "posy", -1), 50);
}

// Ctrl pressed on the display's keyboard for the life of the object (xdotool
// through the X server, as a user's key), released at the end whatever
// happens between.
class ctrl_held {
public:
    // Only an exit status of 0 counts as pressed. The time limit keeps a display that does not
    // answer from hanging the test.
    ctrl_held() { pressed_ = std::system("timeout 10 xdotool keydown ctrl") == 0; }
    // Sent even if the press was not confirmed, since a key left down would affect whatever uses
    // the display next. An ASSERT can't be used in a destructor, so the failure is recorded with
    // ADD_FAILURE.
    ~ctrl_held() {
        if (std::system("timeout 10 xdotool keyup ctrl") != 0) ADD_FAILURE() << "Ctrl was not released";
    }
    // A copy would release the key at the end of its own life, while the original still counts on
    // it being held.
    ctrl_held(const ctrl_held&) = delete;
    ctrl_held& operator=(const ctrl_held&) = delete;

    // Pressed, and the toolkit reads it as held (within 5 s).
    bool seen() const {
        // The key arrives through the X server, so the toolkit may see it a little later than the
        // command returns. A steady clock is used, so changing the system time neither shortens
        // nor stretches the wait.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (pressed_ && !wxGetKeyState(WXK_CONTROL) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Asked again after the loop, because the loop also ends at the deadline or when the press
        // had failed.
        return pressed_ && wxGetKeyState(WXK_CONTROL);
    }

private:
    bool pressed_ = false;
};

TEST_F(StabilitySettings, CtrlHeldOpensTheDialogAtTheMainWindowAndStoresNothingOnCancel) {
    // A missing tool is a failure and not a skip, so the test can't drop out of a run unnoticed.
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) FAIL() << "xdotool is missing (scripts/setup.sh)";
    auto* main_window = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(333, 222), wxSize(200, 100));
    kvn_shell::set_main_windows(main_window, nullptr);
    // Differs from the main window's place, so the position the dialog opens at tells which of the
    // two was used.
    config->set_int("/dialogStability/", "posx", 120);
    config->set_int("/dialogStability/", "posy", 80);
    wxPoint opened_at;
    // Serves both runs below. It notes the opening place and cancels, so the second run overwrites
    // what the first one noted.
    kvn_test::answering_dialogs dialogs([&opened_at](wxDialog& dialog) {
        opened_at = dialog.GetPosition();
        return wxID_CANCEL;
    });
    {
        // The block limits how long the key is held: it is released at the closing brace, before
        // the second run. An ASSERT that leaves the test early releases it as well.
        const ctrl_held ctrl;
        ASSERT_TRUE(ctrl.seen()) << "the toolkit does not see Ctrl held";
        kvn_stability_settings_command(*config, dialogs).run(nullptr);
        EXPECT_EQ(opened_at, wxPoint(333, 222)) << "at the main window";
    }
    EXPECT_EQ(config->get_int("/dialogStability/", "posx", -1), 120) << "Cancel keeps the stored place";
    EXPECT_EQ(config->get_int("/dialogStability/", "posy", -1), 80);
    kvn_stability_settings_command(*config, dialogs).run(nullptr);
    EXPECT_EQ(opened_at, wxPoint(120, 80)) << "Ctrl released: the stored place";
    // The shell state must let go of the window before it is destroyed, or later tests would be
    // given a pointer to a deleted frame.
    kvn_shell::set_main_windows(nullptr, nullptr);
    main_window->Destroy();
}

TEST_F(StabilitySettings, SetPasswordReplacesThePasswordWhateverTheDialogEndsWith) {
    ASSERT_TRUE(kvn_password_record::of_user().store("old"));
    kvn_test::answering_dialogs dialogs([](wxDialog& dialog) {
        auto& shown = dynamic_cast<kvn_dialogperfstab&>(dialog);
        wxCommandEvent click(wxEVT_BUTTON, kvn_dialogperfstab::set_password_id);
        // Called directly from inside the modal run, which is where a user would press the button.
        // The two prompts it opens go to the same recorder as the dialog.
        shown.OnSetPassword(click);
        return wxID_CANCEL;
    });
    // Queued before run(), because the prompts are answered while the dialog is still open. Both
    // texts must agree for the password to change.
    dialogs.enter_text("new one");
    dialogs.enter_text("new one");
    kvn_stability_settings_command(*config, dialogs).run(nullptr);
    EXPECT_EQ(dialogs.text_entries().size(), 2u);
    // The dialog ended with Cancel and the new password is still in force: it is stored by the
    // button at once and is not among the settings that wait for OK.
    EXPECT_TRUE(kvn_password_record::of_user().accepts("new one"));
    EXPECT_FALSE(kvn_password_record::of_user().accepts("old"));
}

}  // namespace
