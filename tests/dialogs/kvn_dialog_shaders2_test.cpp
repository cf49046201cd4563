// "Shader Management": the installed list and its labels, toggling a pack
// (two leading "_", system names refused, a failed rename leaving the row),
// the sources on first opening and after OK or Cancel, and downloads from
// an HTTPS pack repository on 127.0.0.1: stored packs, "fail" rows,
// refused tokens never asked for, failing list requests (a plain http or
// off-host redirect, an untrusted certificate) and Cancel during a run.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/dir.h>
#include <wx/listctrl.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dialogs/kvn_dialog_downloading.h"
#include "dialogs/kvn_dialog_shaders2.h"
#include "dialogs/kvn_effect_files.h"
#include "dialogs/kvn_effect_pack_names.h"
#include "dialogs/kvn_shader_settings_command.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "kvn_answering_dialogs.h"
#include "support/kvn_https_test_server.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"

namespace {

namespace fs = std::filesystem;
namespace s = kvn_settings;

// Runs the shader dialog on a scratch effects folder and compares its rows, the files on disk, the
// stored settings and the error log. folder_effect_files supplies that folder and counts rescans,
// and ShadersDownload adds a local HTTPS server that hands out lists and packs from a second
// folder. Requests end asynchronously, so a download test presses a button, pumps events until a
// condition holds and looks at the results afterwards. The pack bytes are the zip signature plus
// filler text, which is enough for a pack to be stored.
const std::string zip_bytes = std::string("PK\x03\x04", 4) + "packed effect";

class folder_effect_files : public kvn_effect_files {
public:
    // An error is swallowed here so that the object can also be built on a path that is a regular
    // file, which the test of an unwritable folder relies on.
    explicit folder_effect_files(fs::path folder) : folder_(std::move(folder)) {
        std::error_code ignored;
        fs::create_directories(folder_, ignored);
    }
    wxString effects_folder() const override { return wxString::FromUTF8(folder_.string() + "/"); }
    // wxDIR_DIRS makes the search descend into subfolders, and without wxDIR_HIDDEN dot files are
    // left out. The listing test depends on both: "sub/deep.fxpack" appears and ".hidden.fxpack"
    // does not.
    wxArrayString list_effect_files() const override {
        wxArrayString files;
        wxDir::GetAllFiles(effects_folder(), &files, wxEmptyString, wxDIR_FILES | wxDIR_DIRS);
        return files;
    }
    void rescan_effects() override { ++rescans; }

    int rescans = 0;

private:
    fs::path folder_;
};

// Lets queued events reach the dialog on the main thread until done() holds, and returns false
// once the time is up. The condition is tested before the first pump, so one that already holds
// returns at once. Callers need to assert the result, since what they look at next may not exist
// after a timeout.
bool pump_until(const std::function<bool()>& done, int seconds = 20) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        wxTheApp->ProcessPendingEvents();
        // Passing true makes a nested Yield return quietly instead of raising an assertion.
        wxTheApp->Yield(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

bool contains_text(const std::vector<std::string>& texts, const std::string& part) {
    return std::any_of(texts.begin(), texts.end(),
                       [&](const std::string& text) { return text.find(part) != std::string::npos; });
}

class ShadersDialog : public ::testing::Test {
protected:
    void SetUp() override {
        if (!kvn_test::require_gui()) GTEST_SKIP() << "no display";
    }

    fs::path effects() const { return home.root() / "effects"; }
    void add(const std::string& name, const std::string& bytes = "x") {
        fs::create_directories((effects() / name).parent_path());
        kvn_test::write_file(effects() / name, bytes);
    }
    // The default host lies under the reserved .invalid domain, which does not resolve, so a test
    // without the local server cannot fetch anything by accident.
    std::unique_ptr<kvn_dialog_shaders2> open(const wxString& repository = "repository.invalid/50/") {
        return std::make_unique<kvn_dialog_shaders2>(nullptr, *config, dialogs, files, repository);
    }
    static std::vector<std::pair<std::string, std::string>> rows(wxListCtrl& list) {
        std::vector<std::pair<std::string, std::string>> texts;
        for (long row = 0; row < list.GetItemCount(); ++row)
            texts.emplace_back(list.GetItemText(row, 0).utf8_string(), list.GetItemText(row, 1).utf8_string());
        return texts;
    }
    // Calls the handler directly with a hand-made event, where m_itemIndex carries the row a
    // double click would have given.
    static void activate(kvn_dialog_shaders2& dialog, long row) {
        wxListEvent event(wxEVT_LIST_ITEM_ACTIVATED, dialog.installed_list()->GetId());
        event.m_itemIndex = row;
        dialog.OnToggleActivation(event);
    }

    kvn_test::temp_home home;
    kvn_test::scratch_config config;
    kvn_test::fake_modal_dialogs dialogs;
    // The initializer reads `home`, so `home` has to stay declared above this member.
    folder_effect_files files{home.root() / "effects"};
};

TEST_F(ShadersDialog, ListsEveryFileByNameWithItsState) {
    for (const char* name : {"_blur.fxpack", "Alpha.fxpack", "sys_grid.fxpack", "0-No-Effect.fxpack", "notes.txt",
                             "sub/deep.fxpack", "_sysold.fxpack"})
        add(name);
    add(".hidden.fxpack");
    auto dialog = open();
    EXPECT_EQ(dialog->GetTitle(), "Shader Management");
    using row = std::pair<std::string, std::string>;
    // The order ignores case, since "_" would otherwise sort after "A". "deep.fxpack" shows its
    // bare name but stands where "sub/deep.fxpack" belongs, between "notes.txt" and
    // "sys_grid.fxpack". A leading underscore is reported as inactive even when a system name
    // follows, as in "_sysold.fxpack".
    EXPECT_EQ(rows(*dialog->installed_list()), (std::vector<row>{{"0-No-Effect.fxpack", "system"},
                                                                 {"_blur.fxpack", "inactive"},
                                                                 {"_sysold.fxpack", "inactive"},
                                                                 {"Alpha.fxpack", "active"},
                                                                 {"notes.txt", "active"},
                                                                 {"deep.fxpack", "active"},
                                                                 {"sys_grid.fxpack", "system"}}));
}

TEST_F(ShadersDialog, ActivatingARowTogglesItsFile) {
    struct toggle_case {
        std::string name;
        std::string toggled;
        std::string state;
    };
    // One toggle removes a single underscore, so "__twice.fxpack" becomes "_twice.fxpack" and is
    // still inactive. A name without an underscore gains one.
    for (const toggle_case& c : {toggle_case{"_blur.fxpack", "blur.fxpack", "active"},
                                 toggle_case{"__twice.fxpack", "_twice.fxpack", "inactive"},
                                 toggle_case{"notes.txt", "_notes.txt", "inactive"}}) {
        SCOPED_TRACE(c.name);
        // Removes what the previous case left, so that an old file cannot stand in the way of a
        // rename. add() creates the folder again.
        fs::remove_all(effects());
        add(c.name);
        // This name ends in "_blur.fxpack", the same text as the first case. A rename that matched
        // by ending would move it too.
        add("motion_blur.fxpack");
        auto dialog = open();
        // `files` outlives the dialogs of the loop and its counter is not reset, so just the
        // difference is meaningful.
        const int rescans = files.rescans;
        // FindItem gives -1 when no row has the text, and the assertion keeps that from being used
        // as a row.
        const long row = dialog->installed_list()->FindItem(-1, wxString::FromUTF8(c.name));
        ASSERT_NE(row, -1);
        activate(*dialog, row);
        EXPECT_EQ(dialog->installed_list()->GetItemText(row, 0).utf8_string(), c.toggled);
        EXPECT_EQ(dialog->installed_list()->GetItemText(row, 1).utf8_string(), c.state);
        EXPECT_TRUE(fs::exists(effects() / c.toggled));
        EXPECT_FALSE(fs::exists(effects() / c.name));
        EXPECT_TRUE(fs::exists(effects() / "motion_blur.fxpack"));
        EXPECT_EQ(files.rescans, rescans + 1);
        activate(*dialog, row);
        // The second toggle does not always lead back to the first name: "__twice.fxpack" becomes
        // "_twice.fxpack" and then "twice.fxpack". The expected name is therefore computed and not
        // taken from c.name.
        const std::string back = kvn_effect_pack_names::toggle_inactive_prefix(c.toggled).utf8_string();
        EXPECT_EQ(dialog->installed_list()->GetItemText(row, 0).utf8_string(), back);
        EXPECT_TRUE(fs::exists(effects() / back));
    }
}

TEST_F(ShadersDialog, SystemPacksAndFailedRenamesLeaveTheRow) {
    for (const char* name :
         {"sys_grid.fxpack", "0-No-Effect.txt", "my_sys.fxpack", "_sysold.fxpack", "a.fxpack", "_a.fxpack"})
        add(name);
    auto dialog = open();
    // The system mark is recognized at the start, after an underscore, inside the name and with
    // another extension. "a.fxpack" is an ordinary pack whose new name "_a.fxpack" is already
    // taken, so there the rename itself has to fail.
    for (const char* name : {"sys_grid.fxpack", "0-No-Effect.txt", "my_sys.fxpack", "_sysold.fxpack", "a.fxpack"}) {
        SCOPED_TRACE(name);
        // A recorder for each row keeps the error of an earlier row from satisfying the checks of
        // this one.
        kvn_test::log_recorder log;
        const long row = dialog->installed_list()->FindItem(-1, name);
        const auto before = rows(*dialog->installed_list());
        activate(*dialog, row);
        EXPECT_EQ(rows(*dialog->installed_list()), before);
        EXPECT_TRUE(fs::exists(effects() / name));
        const bool system = std::string(name) != "a.fxpack";
        // The two messages exclude each other: a system name is stopped before the rename, and the
        // ordinary pack fails in it.
        EXPECT_EQ(contains_text(log.texts(wxLOG_Error), "Please do not delete or alter this system shader"), system);
        EXPECT_EQ(contains_text(log.texts(wxLOG_Error), "Cannot rename the effect pack"), !system);
    }
    // The counter has been running since the fixture was built, so 0 also shows that opening the
    // dialog asks for no rescan.
    EXPECT_EQ(files.rescans, 0);
    EXPECT_EQ(kvn_test::read_file(effects() / "_a.fxpack"), "x");
}

TEST_F(ShadersDialog, SourcesOfTheFirstOpeningAndAfterOkOrCancel) {
    {
        auto dialog = open();
        EXPECT_EQ(dialog->source_field()->GetCount(), 1u);
        EXPECT_EQ(dialog->source_field()->GetString(0), "repository.invalid/50/");
        // On first opening the default source is offered in the list but not chosen, and the text
        // field stays empty.
        EXPECT_EQ(dialog->source_field()->GetSelection(), wxNOT_FOUND);
        EXPECT_EQ(dialog->source_field()->GetValue(), "");
    }
    EXPECT_EQ(kvn_dialog_shaders2::default_download_source().Right(4), "/50/");
    // Cancel has to come first. After OK the settings would hold "typed/", and the check that
    // Cancel stores nothing would no longer mean anything.
    for (const int answer : {wxID_CANCEL, wxID_OK}) {
        kvn_test::answering_dialogs answering([&](wxDialog& shown) {
            auto& dialog = dynamic_cast<kvn_dialog_shaders2&>(shown);
            // The default source is item 0, so the appended text becomes item 1 and is the one
            // selected.
            dialog.source_field()->Append("typed/");
            dialog.source_field()->SetSelection(1);
            return answer;
        });
        files.rescans = 0;
        EXPECT_EQ(kvn_shader_settings_command(*config, answering, files).run(nullptr), answer);
        const std::vector<std::string> stored = config->get(s::shader_shader_download_sources);
        if (answer == wxID_CANCEL) {
            EXPECT_TRUE(stored.empty());
            EXPECT_EQ(files.rescans, 0);
            continue;
        }
        EXPECT_EQ(stored,
                  (std::vector<std::string>{kvn_dialog_shaders2::default_download_source().utf8_string(), "typed/"}));
        EXPECT_EQ(config->get(s::shader_shader_download_source_selected), "typed/");
        EXPECT_EQ(files.rescans, 1);
    }
    // The stored text differs from the item "typed/" in case alone, yet item 1 is selected: the
    // match ignores case.
    config->set(s::shader_shader_download_source_selected, "TYPED/");
    auto reopened = open();
    EXPECT_EQ(reopened->source_field()->GetSelection(), 1);
    reopened->source_field()->SetSelection(wxNOT_FOUND);
    reopened->source_field()->SetValue("not an item/");
    // The field now holds text that is no item and nothing is selected. Loading the sources
    // empties the stored choice and does not adopt the typed text.
    reopened->load_download_sources();
    EXPECT_EQ(config->get(s::shader_shader_download_source_selected), "");
}

TEST_F(ShadersDialog, AnEffectsFolderThatCannotBeWrittenRefusesTheDownload) {
    // A regular file in the folder's place blocks writing for any user. Permission bits would not
    // do, because root ignores them.
    kvn_test::write_file(home.root() / "taken", "a file where the folder should be");
    folder_effect_files blocked(home.root() / "taken");
    kvn_dialog_shaders2 dialog(nullptr, *config, dialogs, blocked, "repository.invalid/50/");
    wxCommandEvent click(wxEVT_BUTTON, kvn_dialog_shaders2::download_id);
    dialog.OnDownLoad(click);
    ASSERT_EQ(dialogs.boxes().size(), 1u);
    EXPECT_EQ(dialogs.boxes()[0].caption, "No Administrator rights");
    EXPECT_EQ(dialogs.boxes()[0].style, wxOK);
    // The refusal comes before a request is made, and the button stays enabled for another try.
    EXPECT_EQ(dialog.requests_in_flight(), 0);
    EXPECT_TRUE(dialog.FindWindow(kvn_dialog_shaders2::download_id)->IsEnabled());
}

class ShadersDownload : public ShadersDialog {
protected:
    void SetUp() override {
        ShadersDialog::SetUp();
        // GTEST_SKIP in the base SetUp returns from that function alone. Without this check the
        // server would be started for a skipped test.
        if (IsSkipped()) return;
        server = std::make_unique<kvn_test::https_test_server>(home.root() / "repository");
        ASSERT_TRUE(server->started());
        // The server's certificate is accepted through this authority. With the other one the list
        // request fails, as the untrusted case below shows.
        config->set(s::https_ca_file, server->ca_file());
    }
    void serve(const std::string& name, const std::string& bytes) {
        kvn_test::write_file(home.root() / "repository" / name, bytes);
    }
    // Opens the dialog on source and presses "Update Shaders From".
    std::unique_ptr<kvn_dialog_shaders2> download_from(const std::string& source) {
        // The source goes into the settings before open(), so the dialog finds it already stored
        // and selected when it is built.
        config->set(s::shader_shader_download_sources, std::vector<std::string>{source});
        config->set(s::shader_shader_download_source_selected, source);
        auto dialog = open(wxString::FromUTF8(server->host_source()));
        wxCommandEvent click(wxEVT_BUTTON, kvn_dialog_shaders2::download_id);
        dialog->OnDownLoad(click);
        return dialog;
    }
    // Waits until no request is in flight and window 6999 is enabled again. Looking at last_run()
    // earlier could show a run that is half done.
    bool run_ended(kvn_dialog_shaders2& dialog) {
        const bool ended =
            pump_until([&] { return dialog.requests_in_flight() == 0 && dialog.FindWindow(6999)->IsEnabled(); });
        return ended;
    }

    // Null until SetUp gets past the skip. As a member of the derived class it is destroyed before
    // `home`, whose folder it serves.
    std::unique_ptr<kvn_test::https_test_server> server;
};

TEST_F(ShadersDownload, StoresTheListedPacksAndMarksEachRow) {
    // Six tokens, parted by spaces, a newline and a tab, give four rows. "readme.txt" is no pack,
    // and "A.FXPACK" repeats "a.fxpack" when case is ignored. "../evil.fxpack" keeps a row but is
    // marked "fail" without being requested.
    serve("fxpack.txt", "a.fxpack readme.txt\n\tsub/b.fxpack A.FXPACK ../evil.fxpack bad.fxpack");
    serve("a.fxpack", zip_bytes);
    serve("sub/b.fxpack", zip_bytes + "b");
    // The request for this file succeeds, but the bytes lack the zip signature, so the row fails
    // after the transfer.
    serve("bad.fxpack", "not an archive");
    serve("readme.txt", "read me");
    // An older copy shows that a download replaces a file of the same name.
    add("a.fxpack", "old");
    kvn_test::log_recorder log;
    auto dialog = download_from(server->host_source());
    ASSERT_TRUE(run_ended(*dialog));
    using row = kvn_dialog_shaders2::pack_row;
    const std::vector<row>& rows = dialog->last_run();
    ASSERT_EQ(rows.size(), 4u);
    const std::vector<std::pair<std::string, std::string>> expected{
        {"a.fxpack", "success"}, {"sub/b.fxpack", "success"}, {"../evil.fxpack", "fail"}, {"bad.fxpack", "fail"}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].token, expected[i].first);
        EXPECT_EQ(rows[i].state, expected[i].second);
    }
    EXPECT_EQ(kvn_test::read_file(effects() / "a.fxpack"), zip_bytes);
    EXPECT_EQ(kvn_test::read_file(effects() / "sub/b.fxpack"), zip_bytes + "b");
    EXPECT_FALSE(fs::exists(effects() / "bad.fxpack"));
    // This is where "../evil.fxpack" would land if it were joined to the effects folder.
    EXPECT_FALSE(fs::exists(home.root() / "evil.fxpack"));
    EXPECT_FALSE(fs::exists(effects() / "readme.txt"));
    // Comparing the whole request list proves that the refused, repeated and foreign tokens were
    // not asked for, and that packs are fetched in list order.
    EXPECT_EQ(server->requests(),
              (std::vector<std::string>{"/fxpack.txt", "/a.fxpack", "/sub/b.fxpack", "/bad.fxpack"}));
    EXPECT_TRUE(contains_text(log.texts(wxLOG_Error), "Refused effect pack path ../evil.fxpack"));
    EXPECT_TRUE(contains_text(log.texts(wxLOG_Error), "bad.fxpack is no zip archive"));
    EXPECT_EQ(dialog->progress(), nullptr);
    // The installed list was refreshed by the run. It shows the pack by its bare name although the
    // file lies in "sub".
    EXPECT_NE(dialog->installed_list()->FindItem(-1, "b.fxpack"), -1);
}

TEST_F(ShadersDownload, AFailedPackRequestKeepsItsRowAtDone) {
    serve("fxpack.txt", "missing.fxpack");
    kvn_test::log_recorder log;
    auto dialog = download_from(server->host_source());
    ASSERT_TRUE(run_ended(*dialog));
    ASSERT_EQ(dialog->last_run().size(), 1u);
    // A request that fails leaves "done", while "fail" is the state of a refused path or of bytes
    // that are no archive. The HTTP status is found in the log.
    EXPECT_EQ(dialog->last_run()[0].state, "done");
    EXPECT_TRUE(contains_text(log.texts(wxLOG_Error), "Cannot not access fxpack repository: HTTP status 404"));
}

TEST_F(ShadersDownload, AListThatCannotBeReadStartsNoRun) {
    serve("fxpack.txt", "a.fxpack");
    serve("a.fxpack", zip_bytes);
    struct list_case {
        std::string source;
        bool trusted;
        std::string reason;
    };
    // The first two sources answer with a redirect that must not be followed. The third is the
    // ordinary source, but the settings then name an authority that did not sign the server's
    // certificate.
    const list_case cases[] = {
        {server->host_source() + "redirect-http/", true, "redirect refused"},
        {server->host_source() + "redirect-offhost/", true, "redirect refused"},
        {server->host_source(), false, "certificate"},
    };
    for (const list_case& c : cases) {
        SCOPED_TRACE(c.source);
        // Set anew in each round and before the dialog is opened, since the last case needs the
        // other authority.
        config->set(s::https_ca_file, c.trusted ? server->ca_file() : server->other_ca_file());
        kvn_test::log_recorder log;
        auto dialog = download_from(c.source);
        ASSERT_TRUE(pump_until([&] { return dialog->FindWindow(6999)->IsEnabled(); }));
        EXPECT_TRUE(contains_text(log.texts(wxLOG_Error), "Cannot not access fxpack repository: "));
        EXPECT_TRUE(contains_text(log.texts(wxLOG_Error), c.reason));
        EXPECT_TRUE(dialog->last_run().empty());
    }
    EXPECT_FALSE(fs::exists(effects() / "a.fxpack"));
}

TEST_F(ShadersDownload, CancelAsksForNoFurtherPack) {
    serve("fxpack.txt", "a.fxpack b.fxpack c.fxpack");
    for (const char* name : {"a.fxpack", "b.fxpack", "c.fxpack"}) serve(name, zip_bytes);
    auto dialog = download_from(server->host_source());
    // The progress window appears once the list has been read and the run has begun. The assertion
    // also guards the pointer used two steps below.
    ASSERT_TRUE(pump_until([&] { return dialog->progress() != nullptr; }));
    wxCommandEvent click(wxEVT_BUTTON, kvn_dialog_downloading::cancel_id);
    dialog->progress()->OnCancel(click);
    ASSERT_TRUE(run_ended(*dialog));
    // The pack already being fetched is finished and stored. "b.fxpack" and "c.fxpack" get neither
    // a request nor a row, so rows exist just for packs the run has reached.
    ASSERT_EQ(dialog->last_run().size(), 1u);
    EXPECT_EQ(dialog->last_run()[0].state, "success");
    EXPECT_TRUE(fs::exists(effects() / "a.fxpack"));
    EXPECT_FALSE(fs::exists(effects() / "b.fxpack"));
    EXPECT_EQ(server->requests(), (std::vector<std::string>{"/fxpack.txt", "/a.fxpack"}));
}

TEST_F(ShadersDownload, UpdateShaderSourcesFillsTheFieldFromTheRepository) {
    // Line ends of both kinds and a space separate the sources, and the three of them must arrive
    // without stray "\r" characters.
    serve("sources.txt", "one.example/50/\r\ntwo.example/50/ three.example/x/\n");
    auto dialog = open(wxString::FromUTF8(server->host_source()));
    wxCommandEvent click(wxEVT_BUTTON, kvn_dialog_shaders2::update_sources_id);
    dialog->OnUpdateSources(click);
    // The field starts with the one default source, so a count of 3 cannot be true before the
    // answer has arrived.
    ASSERT_TRUE(pump_until([&] { return dialog->source_field()->GetCount() == 3; }));
    EXPECT_EQ(dialog->source_field()->GetSelection(), 0);
    EXPECT_EQ(dialog->source_field()->GetValue(), "one.example/50/");
    // Updating fills the field alone. The settings keep their old content until the dialog is
    // confirmed.
    EXPECT_TRUE(config->get(s::shader_shader_download_sources).empty());
}

TEST_F(ShadersDownload, ClosingTheDialogCancelsWhatIsInFlight) {
    serve("fxpack.txt", "a.fxpack b.fxpack");
    serve("a.fxpack", zip_bytes);
    auto dialog = download_from(server->host_source());
    dialog.reset();  // joins its requests; nothing is handed back to it
    // An event still queued for the destroyed dialog would be delivered here, so this step shows
    // that none does harm or stores the pack.
    wxTheApp->ProcessPendingEvents();
    EXPECT_FALSE(fs::exists(effects() / "a.fxpack"));
}

}  // namespace
