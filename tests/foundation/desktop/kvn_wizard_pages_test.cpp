// The folder and file wizard pages (first-run folder, leave checks) and the
// file drop target (names kept, owner told at once).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/wizard.h>

#include "foundation/config/kvn_config.h"
#include "foundation/desktop/kvn_filedroptarget.h"
#include "foundation/desktop/wxFilenamePage.h"
#include "foundation/desktop/wxFolderPage.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"

namespace {

// Answers every modal dialog with OK without showing it and keeps the
// messages of message boxes.
class modal_answerer : public wxModalDialogHook {
public:
    // Registration lasts as long as the object, so dialogs are answered only within the scope that
    // declares it.
    modal_answerer() { Register(); }
    ~modal_answerer() override { Unregister(); }
    std::vector<std::string> messages;
    int shown = 0;

protected:
    // Any result other than wxID_NONE makes wxWidgets skip the dialog and return that value from
    // ShowModal. All dialogs are counted, but only message boxes leave a text and a caption.
    int Enter(wxDialog* dialog) override {
        ++shown;
        if (auto* box = wxDynamicCast(dialog, wxMessageDialog)) {
            messages.push_back(box->GetMessage().utf8_string());
            captions.push_back(box->GetTitle().utf8_string());
        }
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}

public:
    std::vector<std::string> captions;
};

// Pages are created with the wizard as parent, so destroying it takes them along and the tests
// never delete a page themselves.
class WizardPages : public ::testing::Test {
protected:
    kvn_test::temp_home home;
    kvn_test::scratch_config store;  // one store for the whole test
    wxWizard* wizard = nullptr;

    void SetUp() override {
        ASSERT_TRUE(kvn_test::require_gui());
        wizard = new wxWizard(nullptr, wxID_ANY, "wizard");
    }
    void TearDown() override {
        // The pointer is still null when the GUI check failed, as TearDown runs even then.
        if (wizard) wizard->Destroy();
    }
};

}  // namespace

TEST_F(WizardPages, FolderPageStartsAtHomeAndWritesTheDefault) {
    // Nothing is stored yet, so the page falls back to the home folder. Constructing it is enough
    // to write that folder to the settings, with no need to show or leave the page.
    auto* page = new wxFolderPage(wizard, "Select a folder\n", *store);
    const std::string home_folder = home.root().string();
    EXPECT_EQ(page->get_folder().utf8_string(), home_folder);
    EXPECT_EQ(page->get_text_field()->GetValue().utf8_string(), home_folder);
    EXPECT_EQ(store->get_string("/filesaving/lastfile/wxfolderwizard", "lastdirname", "unset"), home_folder);
}

TEST_F(WizardPages, FolderPageStartsAtTheStoredFolder) {
    // Stored before the page is made, because the field is checked right after construction.
    store->set_string("/filesaving/lastfile/wxfolderwizard", "lastdirname", "/srv/dome");
    auto* page = new wxFolderPage(wizard, "Select a folder\n", *store);
    EXPECT_EQ(page->get_text_field()->GetValue(), "/srv/dome");
}

TEST_F(WizardPages, EmptyFieldKeepsTheWizardOnThePage) {
    // Has to exist before the file page complains; a real message box would wait for a click and
    // block the test.
    modal_answerer answerer;
    auto* folder = new wxFolderPage(wizard, "folder", *store);
    folder->get_text_field()->ChangeValue("");
    // A wizard stays on its page when this returns false, so the result alone holds the user back,
    // with or without a message.
    EXPECT_FALSE(folder->TransferDataFromWindow());
    EXPECT_EQ(answerer.shown, 0);  // the folder page says nothing

    // The field is left as constructed. The page still refuses, so the name show.kvn given here
    // does not count as a selection.
    auto* file = new wxFilenamePage(wizard, "file", "show.kvn", "*.kvn");
    EXPECT_FALSE(file->TransferDataFromWindow());
    ASSERT_EQ(answerer.messages.size(), 1u);
    EXPECT_EQ(answerer.messages[0], "Please select an item");
    EXPECT_EQ(answerer.captions[0], "Message");

    folder->get_text_field()->ChangeValue("/typed");
    file->get_text_field()->ChangeValue("/typed/show.kvn");
    EXPECT_TRUE(folder->TransferDataFromWindow());
    EXPECT_TRUE(file->TransferDataFromWindow());
    // The count is still the one from the refusal: leaving with text in the field opens no box.
    EXPECT_EQ(answerer.messages.size(), 1u);
}

namespace {

// A window that owns a drop target and records what its handler saw.
struct drop_owner {
    // The frame has to be declared before the target, which takes it as its owner when the members
    // are initialised in order.
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "drop");
    kvn_filedroptarget* target = new kvn_filedroptarget(frame);
    std::vector<wxArrayString> seen;
    std::vector<int> ids;

    drop_owner() {
        frame->SetDropTarget(target);  // the frame owns it now
        // The handler reads the names from the target and not from the event, so the target must
        // have stored them before it sends the event.
        frame->Bind(EVT_KVN_FILES_DROPPED, [this](wxCommandEvent& event) {
            seen.push_back(target->get_files());
            ids.push_back(event.GetId());
        });
    }
    // Destroys only the frame; the target goes with it, and deleting it here as well would free it
    // twice.
    ~drop_owner() { frame->Destroy(); }
};

wxArrayString names(std::initializer_list<const char*> list) {
    wxArrayString result;
    for (const char* name : list) result.Add(name);
    return result;
}

}  // namespace

TEST(FileDropTarget, DroppedFilesReachTheOwnerDuringTheDrop) {
    ASSERT_TRUE(kvn_test::require_gui());
    drop_owner owner;
    EXPECT_TRUE(owner.target->OnDropFiles(3, 4, names({"/tmp/a.txt", "/tmp/b.png"})));
    // No event loop runs in this test, so a posted event would still be waiting and the list would
    // be empty. An entry here means the handler was called directly.
    ASSERT_EQ(owner.seen.size(), 1u);  // handled before the drop returned
    EXPECT_EQ(owner.seen[0], names({"/tmp/a.txt", "/tmp/b.png"}));
    EXPECT_EQ(owner.ids[0], wxID_ANY);

    EXPECT_TRUE(owner.target->OnDropFiles(0, 0, names({"/tmp/c.txt"})));
    ASSERT_EQ(owner.seen.size(), 2u);
    EXPECT_EQ(owner.seen[1], names({"/tmp/c.txt"}));  // only the second drop's names
    EXPECT_EQ(owner.target->get_files(), names({"/tmp/c.txt"}));
}

TEST(FileDropTarget, WithoutOwnerKeepsNamesAndSendsNothing) {
    ASSERT_TRUE(kvn_test::require_gui());
    // Built from names alone, with no window to notify. A drop is still accepted, and its names
    // replace the first ones instead of being added to them.
    kvn_filedroptarget target(names({"/tmp/first.txt"}));
    EXPECT_EQ(target.get_files(), names({"/tmp/first.txt"}));
    EXPECT_TRUE(target.OnDropFiles(0, 0, names({"/tmp/x.txt"})));
    EXPECT_EQ(target.get_files(), names({"/tmp/x.txt"}));
}
