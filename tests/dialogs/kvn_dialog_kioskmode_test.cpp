// The kiosk dialog's "Select show" list from kioskmode.xml: the entries in
// file order, missing attributes, UTF-8 texts, a file others may write;
// "Select" with and without the settings password; leaving with the close
// box.
#include <gtest/gtest.h>

#include <wx/choice.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dialogs/kvn_dialog_kioskmode.h"
#include "dialogs/kvn_kioskmode_file.h"
#include "dialogs/kvn_password_protector.h"
#include "foundation/config/kvn_password_record.h"
#include "foundation/desktop/kvn_toolkit_dialogs.h"
#include "kvn_answering_dialogs.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"

namespace {

namespace fs = std::filesystem;

// Entries are read from a kiosk file written into a scratch home, passed to the dialog with a
// runner that merely records commands, and compared with what ended up in `run`. No command is
// carried out, so `run` is the evidence of what select_show started. Where the password prompt
// matters, answering_dialogs replies to it and counts the dialogs shown. The last test uses the
// toolkit driver instead and needs its callback registered before the modal call, which blocks
// until the dialog ends.
class KioskDialog : public ::testing::Test {
protected:
    void SetUp() override {
        if (!kvn_test::require_gui()) GTEST_SKIP() << "no display";
    }
    // A second call in the same test overwrites the same file. The permissions are set after the
    // write, so the umask has no say in them.
    fs::path kiosk_file(const std::string& text, fs::perms perms = fs::perms::owner_read | fs::perms::owner_write) {
        const fs::path file = home.root() / "kioskmode.xml";
        kvn_test::write_file(file, text);
        fs::permissions(file, perms);
        return file;
    }
    kvn_dialog_kioskmode::command_runner recorder() {
        return [this](const std::string& command) { run.push_back(command); };
    }

    kvn_test::temp_home home;
    kvn_test::scratch_config config;
    std::vector<std::string> run;
};

// Three different tag names sit directly under the root, so the position and not the tag makes an
// entry. The nested `deeper` element has a title but is not a child of the root and must not
// become a fourth.
const char* const three_entries =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<kiosk>\n"
    "  <show EntryTitle=\"Morning\" EntryCommand=\"dmx 1/5 0.5\" EntryDescription=\"The morning loop\"/>\n"
    "  <!-- a comment is no entry -->\n"
    "  <anything EntryTitle=\"Bühne ☀\" EntryCommand=\"key 1 1 , key 2 1\"/>\n"
    "  <entry EntryDescription=\"no title\"><deeper EntryTitle=\"not listed\"/></entry>\n"
    "</kiosk>\n";

TEST_F(KioskDialog, TheFileListsEveryChildOfTheRootInOrder) {
    const std::vector<t_kvn_kioskmode_entry> entries = kvn_kioskmode_file::read(kiosk_file(three_entries));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].title, "Morning");
    EXPECT_EQ(entries[0].command, "dmx 1/5 0.5");
    // A plain char literal would be converted through the current C locale when compared with a
    // wxString, so the expected text is decoded explicitly.
    EXPECT_EQ(entries[1].title, wxString::FromUTF8("Bühne ☀")) << "UTF-8 whatever the C locale";
    EXPECT_EQ(entries[1].description, "");
    EXPECT_EQ(entries[2].title, "");
    EXPECT_EQ(entries[2].command, "");

    kvn_test::answering_dialogs dialogs;
    kvn_dialog_kioskmode dialog(nullptr, dialogs, recorder(), entries);
    EXPECT_EQ(dialog.GetTitle(), "Kiosk Mode");
    ASSERT_EQ(dialog.show_choice()->GetCount(), 3u);
    EXPECT_EQ(dialog.show_choice()->GetString(1), wxString::FromUTF8("Bühne ☀"));
    EXPECT_EQ(dialog.show_choice()->GetSelection(), 0);
    EXPECT_EQ(dialog.description()->GetValue(), "The morning loop");
    // wxChoice::SetSelection raises no event, so the change handler is called by hand to bring the
    // description along.
    dialog.show_choice()->SetSelection(1);
    dialog.show_choice_changed();
    EXPECT_EQ(dialog.description()->GetValue(), "") << "an entry without a description";
}

TEST_F(KioskDialog, NoFileABrokenOneOrOneOthersMayWriteListsNothing) {
    EXPECT_TRUE(kvn_kioskmode_file::read(home.root() / "none.xml").empty());
    EXPECT_TRUE(kvn_kioskmode_file::read(kiosk_file("<kiosk><show EntryTitle=\"cut")).empty());
    EXPECT_TRUE(kvn_kioskmode_file::read(kiosk_file("")).empty());
    kvn_test::log_recorder log;
    // The text is the valid one from above. Just the group permissions differ, so an empty result
    // has to come from them and not from the parser.
    const fs::path shared = kiosk_file(
        three_entries, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::group_write);
    EXPECT_TRUE(kvn_kioskmode_file::read(shared).empty());
    bool reported = false;
    for (const std::string& text : log.texts(wxLOG_Error)) reported |= text.find("C007") != std::string::npos;
    EXPECT_TRUE(reported);

    kvn_test::answering_dialogs dialogs;
    // With no entries nothing is selected. select_show then starts nothing and does not reach a
    // password prompt either.
    kvn_dialog_kioskmode empty(nullptr, dialogs, recorder(), {});
    empty.select_show();
    EXPECT_TRUE(run.empty());
    EXPECT_EQ(dialogs.dialogs_shown, 0);
}

TEST_F(KioskDialog, SelectRunsTheEntryOnceThePasswordPasses) {
    const std::vector<t_kvn_kioskmode_entry> entries = kvn_kioskmode_file::read(kiosk_file(three_entries));
    {
        kvn_test::answering_dialogs dialogs;
        kvn_dialog_kioskmode dialog(nullptr, dialogs, recorder(), entries);
        dialog.show_choice()->SetSelection(1);
        dialog.select_show();
        EXPECT_EQ(run, (std::vector<std::string>{"key 1 1 , key 2 1"})) << "no password: at once";
        EXPECT_EQ(dialogs.dialogs_shown, 0);
    }
    // From here on a password is set. The block above has to run first, because it checks the case
    // without one.
    ASSERT_TRUE(kvn_password_record::of_user().store("secret"));
    for (const auto& [typed, runs] : {std::pair{"wrong", false}, std::pair{"secret", true}}) {
        // `run` still holds the command of the block above. Without the clear, "wrong" would count
        // 1 instead of 0 and "secret" 2 instead of 1.
        run.clear();
        // The init-capture is needed because C++17 does not let a lambda capture a structured
        // binding by name. Both cases answer wxID_OK, so the refusal of "wrong" comes from the
        // password check and not from a cancelled prompt.
        kvn_test::answering_dialogs dialogs([typed = typed](wxDialog& asked) {
            dynamic_cast<kvn_password_protector&>(asked).set_entry_text(typed);
            return wxID_OK;
        });
        kvn_dialog_kioskmode dialog(nullptr, dialogs, recorder(), entries);
        dialog.select_show();
        EXPECT_EQ(dialogs.dialogs_shown, 1) << typed;
        EXPECT_EQ(run.size(), runs ? 1u : 0u) << typed;
    }
}

TEST_F(KioskDialog, SelectAndEndKioskModeCloseTheShownDialogTheCloseBoxStays) {
    const std::vector<t_kvn_kioskmode_entry> entries = kvn_kioskmode_file::read(kiosk_file(three_entries));
    kvn_toolkit_dialogs toolkit;
    {
        kvn_dialog_kioskmode dialog(nullptr, toolkit, recorder(), entries);
        kvn_test::when_shown_modally<kvn_dialog_kioskmode>([](kvn_dialog_kioskmode& shown) { shown.select_show(); });
        EXPECT_EQ(toolkit.show_modal_dialog(dialog), wxID_OK);
        EXPECT_EQ(run, (std::vector<std::string>{"dmx 1/5 0.5"}));
        // Selecting a show and ending kiosk mode both close with wxID_OK, so a caller must ask
        // has_left_kiosk_mode to tell them apart.
        EXPECT_FALSE(dialog.has_left_kiosk_mode());
    }
    {
        kvn_dialog_kioskmode dialog(nullptr, toolkit, recorder(), entries);
        kvn_test::when_shown_modally<kvn_dialog_kioskmode>([](kvn_dialog_kioskmode& shown) { shown.Close(); });
        EXPECT_EQ(toolkit.show_modal_dialog(dialog), wxID_CANCEL);
        EXPECT_FALSE(dialog.has_left_kiosk_mode());
    }
    {
        kvn_dialog_kioskmode dialog(nullptr, toolkit, recorder(), entries);
        kvn_test::when_shown_modally<kvn_dialog_kioskmode>([](kvn_dialog_kioskmode& shown) { shown.end_kiosk_mode(); });
        EXPECT_EQ(toolkit.show_modal_dialog(dialog), wxID_OK);
        EXPECT_TRUE(dialog.has_left_kiosk_mode()) << "no password set";
    }
}

}  // namespace
