// The password dialog, the guard in front of the protected commands and the
// kiosk dialog's check.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/kvn_access_guard.h"
#include "dialogs/kvn_dialog_kioskmode.h"
#include "dialogs/kvn_password_protector.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_password_record.h"
#include "foundation/desktop/kvn_toolkit_dialogs.h"
#include "kvn_answering_dialogs.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"

namespace {

namespace fs = std::filesystem;

class PasswordProtector : public ::testing::Test {
protected:
    void SetUp() override {
        if (!kvn_test::require_gui()) GTEST_SKIP() << "no display";
    }
    // The old clear-text password file of the user.
    void write_old_password_file(const std::string& bytes) {
        const fs::path file = kvn_password_record::of_user().clear_text_path();
        // The folder may not exist yet in a fresh home, and writing a file does not create it.
        fs::create_directories(file.parent_path());
        kvn_test::write_file(file, bytes);
    }

    kvn_test::temp_home home;
    kvn_test::scratch_config config_held;
};

// Walks the window tree depth first and lists a match before the matches inside it. The starting
// window itself is not tested. The search goes below the direct children, so the tests do not
// depend on how the controls are nested in panels.
template <typename T>
std::vector<T*> children_of_type(wxWindow& window) {
    std::vector<T*> found;
    for (wxWindow* child : window.GetChildren()) {
        if (auto* typed = dynamic_cast<T*>(child)) found.push_back(typed);
        for (T* deeper : children_of_type<T>(*child)) found.push_back(deeper);
    }
    return found;
}

TEST_F(PasswordProtector, AsksWithAMaskedEntryOkAndCancel) {
    kvn_password_protector protector(nullptr);
    EXPECT_EQ(protector.GetTitle(), "Password needed");
    ASSERT_NE(protector.entry(), nullptr);
    EXPECT_TRUE(protector.entry()->HasFlag(wxTE_PASSWORD));
    EXPECT_TRUE(protector.entry()->IsEmpty());
    std::vector<wxString> texts;
    for (wxStaticText* text : children_of_type<wxStaticText>(protector)) texts.push_back(text->GetLabel());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Please enter a password"), texts.end());
    std::vector<int> buttons;
    for (wxButton* button : children_of_type<wxButton>(protector)) buttons.push_back(button->GetId());
    // Platforms place OK and Cancel in different orders. Sorted by id, OK comes first, as its id
    // is the lower one.
    std::sort(buttons.begin(), buttons.end());  // in the platform's order
    EXPECT_EQ(buttons, (std::vector<int>{wxID_OK, wxID_CANCEL}));
}

// The check reads the stored password each time; the entry's text decides.
TEST_F(PasswordProtector, TheEntryPassesOnlyWithThePassword) {
    kvn_password_protector protector(nullptr);
    // With nothing stored, even the untouched empty entry passes. After the store below the same
    // entry fails, so an empty text counts as right only while there is no password.
    EXPECT_TRUE(protector.load_password());  // none stored
    ASSERT_TRUE(kvn_password_record::of_user().store("secret"));
    EXPECT_FALSE(protector.load_password());
    struct entry_case {
        const char* typed;
        bool passes;
    };
    // The comparison is exact: a trailing blank, another letter case and an empty text are all
    // refused. The same dialog is used throughout, so an earlier pass must not carry over to the
    // next text.
    for (const entry_case c : {entry_case{"secret", true}, entry_case{"secret ", false}, entry_case{"Secret", false},
                               entry_case{"", false}}) {
        protector.set_entry_text(c.typed);
        EXPECT_EQ(protector.entry()->GetValue(), c.typed);
        EXPECT_EQ(protector.load_password(), c.passes) << c.typed;
    }
}

TEST_F(PasswordProtector, EnterInTheEntryEndsTheDialogAsOk) {
    kvn_password_protector protector(nullptr);
    kvn_test::when_shown_modally<kvn_password_protector>([](kvn_password_protector& shown) {
        // ChangeValue() sets the text without sending a text event, so the Enter event below is
        // the only thing the dialog reacts to.
        shown.entry()->ChangeValue("typed");
        wxCommandEvent enter(wxEVT_TEXT_ENTER, shown.entry()->GetId());
        enter.SetEventObject(shown.entry());
        shown.entry()->GetEventHandler()->ProcessEvent(enter);
    });
    kvn_toolkit_dialogs toolkit;
    // Nothing presses OK here. If Enter did not end the dialog, this call would not return.
    EXPECT_EQ(toolkit.show_modal_dialog(protector), wxID_OK);
}

// The guard: no dialog without a password; with one, the dialog is shown
// once and only the typed text decides, however the dialog was ended.
TEST_F(PasswordProtector, TheGuardShowsTheDialogOnlyWhenAPasswordIsSet) {
    // The way the dialog ended and the expected grant are separate fields, so that a case can pair
    // Cancel with the right password.
    struct guard_case {
        const char* what;
        std::optional<std::string> old_file;  // the old password.txt, else the record of "secret"
        const char* typed;
        int ended_with;
        bool granted;
        int dialogs_shown;
    };
    // Three cases are easy to get wrong. The right password followed by Cancel is still granted.
    // An old file whose first line is empty counts as a password that nothing typed can match, not
    // as none. Of "secret\r\nmore\n" only "secret" counts: the carriage return and the later lines
    // are ignored.
    const guard_case cases[] = {
        {"no password", std::nullopt, "", wxID_OK, true, 0},
        {"right", "secret", "secret", wxID_OK, true, 1},
        {"right, then Cancel", "secret", "secret", wxID_CANCEL, true, 1},
        {"wrong", "secret", "wrong", wxID_OK, false, 1},
        {"nothing typed", "secret", "", wxID_OK, false, 1},
        {"old file with an empty first line", "", "", wxID_OK, false, 1},
        {"old file, CR LF and more lines", "secret\r\nmore\n", "secret", wxID_OK, true, 1},
    };
    for (const guard_case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both places a password can come from are emptied, so a case can't pass on what the one
        // before it left. Removing a file that does not exist is not an error.
        fs::remove(kvn_password_record::of_user().record_path());
        fs::remove(kvn_password_record::of_user().clear_text_path());
        // An empty string in the table stands for a file that exists but begins with an empty
        // line. A missing value means that no file is written at all.
        if (c.old_file && c.old_file->empty()) write_old_password_file("\n");
        if (c.old_file && !c.old_file->empty()) write_old_password_file(*c.old_file);
        kvn_test::answering_dialogs dialogs([&c](wxDialog& dialog) {
            // A cast to a reference throws if the guard shows some other dialog, so the case fails
            // instead of reading the wrong window.
            auto& protector = dynamic_cast<kvn_password_protector&>(dialog);
            protector.entry()->ChangeValue(c.typed);
            return c.ended_with;
        });
        EXPECT_EQ(kvn_access_granted(dialogs), c.granted);
        // Zero without a password and exactly one with it: a wrong text is refused at once and not
        // asked for again.
        EXPECT_EQ(dialogs.dialogs_shown, c.dialogs_shown);
    }
}

TEST_F(PasswordProtector, TheKioskDialogIsLeftOnlyWithThePassword) {
    ASSERT_TRUE(kvn_password_record::of_user().store("secret"));
    for (const auto& [typed, leaves] : {std::pair{"secret", true}, std::pair{" secret", false}, std::pair{"", false}}) {
        kvn_test::answering_dialogs dialogs;
        // Made anew for each text, because a dialog that has left kiosk mode would report so for
        // the texts after it.
        kvn_dialog_kioskmode dialog(nullptr, dialogs, {}, {});
        dialog.password_field()->ChangeValue(typed);
        dialog.end_kiosk_mode();
        EXPECT_EQ(dialog.has_left_kiosk_mode(), leaves) << typed;
    }
}

// Setting the password: two masked, empty entries; only two equal entries
// change anything, and two empty ones remove the password.
TEST_F(PasswordProtector, SettingAsksTwiceAndChangesOnlyOnAgreement) {
    // In the rows below, a null refused text marks the case in which the password is removed,
    // since no text is turned away then. The checks after the run branch on it.
    struct set_case {
        const char* what;
        std::vector<std::optional<wxString>> entries;  // nothing: cancelled
        bool stored;
        const char* passes;  // what the check accepts afterwards
        const char* refused;
        int boxes;
    };
    // Only the mismatch puts up a message box; a cancel ends without one. Confirming two empty
    // entries returns false like the failures do, although it changes something, so the return
    // value means "a password was stored" and not "something changed".
    const set_case cases[] = {
        {"matching", {wxString("n3w pass"), wxString("n3w pass")}, true, "n3w pass", "old", 0},
        {"mismatch", {wxString("n3w pass"), wxString("n3w Pass")}, false, "old", "n3w pass", 1},
        {"first cancelled", {std::nullopt}, false, "old", "", 0},
        {"second cancelled", {wxString("n3w pass"), std::nullopt}, false, "old", "n3w pass", 0},
        {"confirmed empty", {wxString(""), wxString("")}, false, "anything", nullptr, 0},
    };
    const kvn_password_record record = kvn_password_record::of_user();
    for (const set_case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(record.record_path());
        // Every case therefore begins with "old" as the password in force, and "old" still being
        // accepted afterwards is the sign that nothing changed.
        write_old_password_file("old");  // the old clear-text file goes with any change
        kvn_test::answering_dialogs dialogs;
        for (const auto& entry : c.entries) {
            // The answers are queued before the call and used up in order, one for each prompt.
            if (entry)
                dialogs.enter_text(*entry);
            else
                dialogs.cancel_text_entry();
        }
        kvn_password_protector protector(nullptr);
        EXPECT_EQ(protector.set_password(dialogs, *config_held), c.stored);
        // For "first cancelled" this expects a single prompt, so the second one must not appear
        // once the first is cancelled. It is an ASSERT because the checks below rely on the
        // prompts having been as planned.
        ASSERT_EQ(dialogs.text_entries().size(), c.entries.size());
        for (const auto& asked : dialogs.text_entries()) {
            EXPECT_TRUE(asked.value.empty()) << "nothing pre-filled";
            EXPECT_TRUE(asked.style & wxTE_PASSWORD) << "masked";
        }
        EXPECT_EQ(static_cast<int>(dialogs.boxes().size()), c.boxes);
        // In the removal case this accepts an arbitrary text, which is how a record without a
        // password behaves.
        EXPECT_TRUE(record.accepts(c.passes));
        if (c.refused) {
            EXPECT_FALSE(record.accepts(c.refused));
        } else {
            EXPECT_FALSE(fs::exists(record.record_path()));
        }
        // True when the password was set or removed. After a cancel or a mismatch the old file may
        // stay, since it still holds the password in force.
        if (c.stored || !c.refused) {
            EXPECT_FALSE(fs::exists(record.clear_text_path()));
        }
    }
}

TEST_F(PasswordProtector, TheRecordIsPrivateAndHoldsNoClearText) {
    kvn_test::answering_dialogs dialogs;
    dialogs.enter_text("plain words");
    dialogs.enter_text("plain words");
    kvn_password_protector protector(nullptr);
    ASSERT_TRUE(protector.set_password(dialogs, *config_held));
    const fs::path file = kvn_password_record::of_user().record_path();
    // Exactly read and write for the owner. The mask leaves out the special bits, so only the nine
    // ordinary permission bits are compared.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses around the first iterator are needed: without them the line would
    // declare a function instead of building a string.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // One word of the password is searched for, so a record that held the text only in part, or
    // split at the blank, would be caught too.
    EXPECT_EQ(bytes.find("plain"), std::string::npos);
    EXPECT_FALSE(fs::exists(kvn_password_record::of_user().clear_text_path()));
}

}  // namespace
