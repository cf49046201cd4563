// File-saveable objects: loading and saving through paths and through the
// file dialog (answered by a fake), the remembered file, folder and dialog
// position, and saves that fail half-way.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <wx/display.h>
#include <wx/filedlg.h>

#include "foundation/config/kvn_config.h"
#include "foundation/files/kvn_fake_modal_dialogs.h"
#include "foundation/files/kvn_filesaveable.h"
#include "foundation/report/kvn_report.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"

namespace fs = std::filesystem;

namespace {

// Passed to the base class as the settings name. It is also the last part of lastfile_section and
// the start of the keys testdocposx and testdocposy, so a change here has to be made in those
// places too.
constexpr const char* settings_name = "testdoc";
constexpr const char* lastfile_section = "/filesaving/lastfile/testdoc";

fs::path to_path(const wxFileName& file) { return fs::path(file.GetFullPath().utf8_string()); }
// FromUTF8 gives an empty string for bytes that are not valid UTF-8, so the file names used in the
// tests have to be valid UTF-8.
wxString to_wx(const fs::path& path) { return wxString::FromUTF8(path.string()); }

// A document whose file is its text.
class text_document : public kvn_filesaveable {
public:
    text_document(kvn_config& config, kvn_modal_dialogs& dialogs, const wxString& wildcard = "*.kvntest")
        : kvn_filesaveable(config, dialogs, settings_name, wildcard, "Select a Test File") {}

    std::string content = "document text";
    bool fail_write = false;  // writes half of the text, then fails
    // Makes load_file return before it touches loaded, so an empty loaded shows that nothing was
    // read.
    bool fail_load = false;
    std::string loaded;
    wxArrayString loaded_list;
    std::vector<std::pair<fs::path, fs::path>> writes;  // (file written, saving target)

protected:
    bool save_file(wxFileName file) override {
        // Recorded before anything is written, so a write that is made to fail is listed as well.
        writes.emplace_back(to_path(file), to_path(saving_target()));
        std::ofstream out(to_path(file), std::ios::binary);
        if (fail_write) {
            // The half text must really reach the disk, otherwise the cleanup after a failure
            // would have nothing to remove. The 34 characters of "a new content that never
            // completes" leave 17 in the file.
            out << content.substr(0, content.size() / 2);
            return false;
        }
        out << content;
        // A stream that could not open its file is already in a failed state, so that case is
        // returned as a failed save.
        return static_cast<bool>(out);
    }
    bool load_file(wxFileName file) override {
        if (fail_load) return false;
        loaded = kvn_test::read_file(to_path(file));
        return true;
    }
    bool load_file_list(wxArrayString files) override {
        loaded_list = files;
        return true;
    }
};

// GoogleTest builds a new fixture for each test, so settings and queued answers do not leak
// between tests. Within one test the documents share cfg and dialogs; they are locals of the test
// body and therefore end before both.
class FileSaveable : public ::testing::Test {
protected:
    kvn_test::temp_home home;
    kvn_test::scratch_config cfg;  // settings live from one object to the next
    kvn_test::fake_modal_dialogs dialogs;
    fs::path folder;

    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no document or dialog is
        // created without a display.
        ASSERT_TRUE(kvn_test::require_gui()) << "no display (run under xvfb-run)";
        folder = home.root() / "shows";
        fs::create_directories(folder);
    }

    fs::path file(const std::string& name) const { return folder / name; }

    // Stores a path split in the form a confirmed save leaves behind: the bare file name, and the
    // folder with a trailing slash. The tests call it before they create the document, whose
    // current file is then the remembered one.
    void remember(const fs::path& path) {
        cfg->set_string(lastfile_section, "lastfilename", path.filename().string());
        cfg->set_string(lastfile_section, "lastdirname", path.parent_path().string() + "/");
    }

    // Lists one level only and in no fixed order. That is enough here because the tests expect a
    // single entry, and a leftover temporary file would show up as a second one.
    std::vector<std::string> folder_entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        return names;
    }
};

TEST_F(FileSaveable, SaveToPathAppendsTheWildcardsExtensionOnlyWhenMissing) {
    struct extension_case {
        const char* wildcard;
        const char* given;
        const char* written;
    };
    // In the first case the part after the star is appended: "*.kvnplaylist" leaves
    // ".kvnplaylist", so "kvn_saved" is written as "kvn_saved.kvnplaylist".
    const extension_case cases[] = {
        {"*.kvnplaylist", "kvn_saved", "kvn_saved.kvnplaylist"},
        {"*.kvnplaylist", "a.kvnplaylist.old", "a.kvnplaylist.old"},  // contained anywhere: nothing appended
        {"Media files (*.jpg;*.avi;*.swf;*.*)|*.jpg;*.avi;*.swf;*.*", "clip", "clip"},  // "*.*" ends in nothing
        {"plain", "name", "nameplain"},                                                 // no "*": the whole wildcard
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wildcard);
        text_document document(*cfg, dialogs, c.wildcard);
        EXPECT_TRUE(document.save_to_path(to_wx(file(c.given))));
        EXPECT_EQ(kvn_test::read_file(file(c.written)), "document text");
        EXPECT_FALSE(document.current_file().IsOk()) << "the current file stays as it was";
    }
    EXPECT_TRUE(dialogs.requests().empty());
}

TEST_F(FileSaveable, SavedFileLoadsBackThroughItsPathWithoutDialog) {
    const fs::path path = file("show.kvntest");
    text_document writer{*cfg, dialogs};
    writer.content = "cue 1\ncue 2\n";
    ASSERT_TRUE(writer.save_to_path(to_wx(path)));

    text_document reader{*cfg, dialogs};
    ASSERT_TRUE(reader.load_from(to_wx(path)));
    EXPECT_EQ(reader.loaded, "cue 1\ncue 2\n");
    // A load from a single path reaches both hooks: load_file with the file, and load_file_list
    // with a list of that one path.
    ASSERT_EQ(reader.loaded_list.size(), 1u);
    EXPECT_EQ(reader.loaded_list[0], to_wx(path));
    EXPECT_EQ(to_path(reader.current_file()), path);
    EXPECT_TRUE(dialogs.requests().empty());

    // Loaded from a path: the next save writes there without asking.
    reader.content = "cue 3\n";
    EXPECT_TRUE(reader.save(true));
    EXPECT_EQ(kvn_test::read_file(path), "cue 3\n");
    EXPECT_TRUE(dialogs.requests().empty());
}

TEST_F(FileSaveable, FirstSaveOfARunAsksEvenWhenTheRememberedFileExists) {
    const fs::path path = file("list.kvntest");
    kvn_test::write_file(path, "old");
    remember(path);
    text_document document{*cfg, dialogs};
    ASSERT_EQ(to_path(document.current_file()), path);

    // Only one answer is queued. If the second save asked again, it would get a cancel from the
    // empty queue and fail.
    dialogs.choose(to_wx(path));
    ASSERT_TRUE(document.save(true));
    ASSERT_EQ(dialogs.requests().size(), 1u);
    const kvn_file_dialog_request& request = dialogs.requests()[0];
    // The trailing space is part of the expected message; the constructor was given the text
    // without it.
    EXPECT_EQ(request.message, "Select a Test File ");
    EXPECT_EQ(request.default_dir, to_wx(folder));
    EXPECT_EQ(request.default_file, "list.kvntest");
    EXPECT_EQ(request.wildcard, "*.kvntest");
    // The overwrite prompt comes from the true passed to save; with false the style is plain
    // wxFD_SAVE.
    EXPECT_EQ(request.style, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    EXPECT_EQ(request.window_name, "filedlg");
    EXPECT_EQ(kvn_test::read_file(path), "document text");

    document.content = "second";
    EXPECT_TRUE(document.save(false));
    EXPECT_EQ(dialogs.requests().size(), 1u) << "after one save the object saves without asking";
    EXPECT_EQ(kvn_test::read_file(path), "second");
}

TEST_F(FileSaveable, SaveAsLeavesTheNextSaveAsking) {
    const fs::path path = file("set.kvntest");
    text_document document{*cfg, dialogs};
    dialogs.choose(to_wx(path));
    // The second answer is for the save after save_as, which still asks although a file was just
    // written under the same name.
    dialogs.choose(to_wx(path));
    ASSERT_TRUE(document.save_as());
    ASSERT_TRUE(document.save(false));
    ASSERT_EQ(dialogs.requests().size(), 2u);
    EXPECT_EQ(dialogs.requests()[1].style, wxFD_SAVE) << "no overwrite prompt when not asked to confirm";
}

TEST_F(FileSaveable, LoadingAMissingPathAsksInTheRememberedFolderAndCancelChangesNothing) {
    const fs::path remembered = file("last.kvntest");
    remember(remembered);
    text_document document{*cfg, dialogs};
    dialogs.cancel();
    // The folder "gone" is never created, so the path cannot exist and the load falls back to the
    // dialog.
    EXPECT_FALSE(document.load_from(to_wx(folder / "gone" / "x.kvntest")));
    ASSERT_EQ(dialogs.requests().size(), 1u);
    // The dialog starts in the remembered folder, not in the folder of the missing path.
    EXPECT_EQ(dialogs.requests()[0].default_dir, to_wx(folder));
    EXPECT_EQ(dialogs.requests()[0].style, wxFD_OPEN);
    EXPECT_EQ(to_path(document.current_file()), remembered);
    EXPECT_TRUE(document.loaded.empty());

    // Confirmed: the chosen file is loaded in place of the missing one.
    const fs::path chosen = file("chosen.kvntest");
    kvn_test::write_file(chosen, "chosen text");
    dialogs.choose(to_wx(chosen));
    EXPECT_TRUE(document.load_from(to_wx(folder / "gone" / "x.kvntest")));
    EXPECT_EQ(document.loaded, "chosen text");
    EXPECT_EQ(to_path(document.current_file()), chosen);
}

TEST_F(FileSaveable, AFileUnpackedFromAShowIsNotRemembered) {
    // The name is what sets this file apart: it lies in the same folder as the other test files,
    // and show.kvntest loaded in the same way does become the current file.
    const fs::path unpacked = file("kvn_saved.kvntest");
    kvn_test::write_file(unpacked, "packed part");
    // Entries must exist beforehand, otherwise the empty values at the end would not show that the
    // load cleared them.
    remember(file("before.kvntest"));
    {
        text_document document{*cfg, dialogs};
        ASSERT_TRUE(document.load_from(to_wx(unpacked)));
        EXPECT_EQ(document.loaded, "packed part");
        EXPECT_FALSE(document.current_file().IsOk());

        dialogs.cancel();
        EXPECT_FALSE(document.save(true)) << "with no current file the save asks for a name";
        ASSERT_EQ(dialogs.requests().size(), 1u);
        EXPECT_EQ(dialogs.requests()[0].default_file, "");
    }
    // Both are written empty (the store reads an empty text as missing).
    EXPECT_EQ(cfg->get_string(lastfile_section, "lastfilename", ""), "");
    EXPECT_EQ(cfg->get_string(lastfile_section, "lastdirname", ""), "");
}

TEST_F(FileSaveable, LastFileAndFolderAreRememberedForTheNextObject) {
    const fs::path path = file("remembered.kvntest");
    {
        // Ends with the block, so the settings are read when only the store can still hold the
        // file name, and the next object has no other source for it.
        text_document document{*cfg, dialogs};
        dialogs.choose(to_wx(path));
        ASSERT_TRUE(document.save(true));
    }
    EXPECT_EQ(cfg->get_string(lastfile_section, "lastfilename", ""), "remembered.kvntest");
    EXPECT_EQ(cfg->get_string(lastfile_section, "lastdirname", ""), folder.string() + "/");

    text_document next{*cfg, dialogs};
    EXPECT_EQ(to_path(next.current_file()), path);
}

TEST_F(FileSaveable, DialogPositionStaysOnTheDisplayAndIsStoredOnlyWhenConfirmed) {
    const wxSize display = wxDisplay().GetGeometry().GetSize();
    // Far to the right of a usual display, to force a correction. On a display 1280 wide the
    // dialog is asked for at x = 1180, while y = 20 already fits and stays.
    cfg->set_int("filedialogproperties", "testdocposx", 5000);
    cfg->set_int("filedialogproperties", "testdocposy", 20);
    text_document document{*cfg, dialogs};

    dialogs.cancel();
    EXPECT_FALSE(document.show_file_dialog(true, true));
    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_EQ(dialogs.requests()[0].position, wxPoint(display.x - 100, 20));
    // The corrected x is used for the request only; the stored 5000 is not replaced by it.
    EXPECT_EQ(cfg->get_int("filedialogproperties", "testdocposx", 0), 5000) << "a cancel stores nothing";

    dialogs.choose(to_wx(file("a.kvntest")), wxPoint(33, 44));
    EXPECT_TRUE(document.show_file_dialog(true, true));
    EXPECT_EQ(cfg->get_int("filedialogproperties", "testdocposx", 0), 33);
    EXPECT_EQ(cfg->get_int("filedialogproperties", "testdocposy", 0), 44);
    EXPECT_EQ(to_path(document.current_file()), file("a.kvntest"));
}

TEST_F(FileSaveable, OpenWithDialogLoadsUnlessOnlyChoosing) {
    const fs::path path = file("open.kvntest");
    kvn_test::write_file(path, "opened");
    text_document document{*cfg, dialogs};
    dialogs.choose(to_wx(path));
    ASSERT_TRUE(document.open_with_dialog(true));
    EXPECT_TRUE(document.loaded.empty()) << "only choosing loads nothing";

    dialogs.choose(to_wx(path));
    ASSERT_TRUE(document.open_with_dialog(false));
    EXPECT_EQ(document.loaded, "opened");
    EXPECT_EQ(document.loaded_list.size(), 1u);
    // No answer is queued for this save, so asking would cancel it and make it return false.
    EXPECT_TRUE(document.save(true));
    EXPECT_EQ(dialogs.requests().size(), 2u) << "after a load the save asks no more";
}

TEST_F(FileSaveable, WriterWritesATemporaryFileBesideTheTarget) {
    const fs::path path = file("target.kvntest");
    text_document document{*cfg, dialogs};
    ASSERT_TRUE(document.save_to_path(to_wx(path)));
    ASSERT_EQ(document.writes.size(), 1u);
    const auto& [written, target] = document.writes[0];
    EXPECT_EQ(target, path);
    EXPECT_NE(written, path);
    // Being in the same folder keeps the temporary file on the target's file system, where a
    // rename can put it in place without copying.
    EXPECT_EQ(written.parent_path(), folder);
    EXPECT_EQ(written.extension(), ".kvntest");
    EXPECT_EQ(folder_entries(), std::vector<std::string>{"target.kvntest"});
}

TEST_F(FileSaveable, AFailedWriteLeavesTheOldFileIntactAndNoPartialFile) {
    const fs::path path = file("keep.kvntest");
    kvn_test::write_file(path, "the old content");
    text_document document{*cfg, dialogs};
    document.content = "a new content that never completes";
    document.fail_write = true;

    // Both ways of saving are made to fail, by path and through the dialog. Only the second makes
    // a request, so the count is 2 after the repeated save.
    EXPECT_FALSE(document.save_to_path(to_wx(path)));
    dialogs.choose(to_wx(path));
    EXPECT_FALSE(document.save(true));
    EXPECT_EQ(kvn_test::read_file(path), "the old content");
    EXPECT_EQ(folder_entries(), std::vector<std::string>{"keep.kvntest"});

    // The failed save still counts as not saved: the next save asks again.
    document.fail_write = false;
    dialogs.choose(to_wx(path));
    EXPECT_TRUE(document.save(true));
    EXPECT_EQ(dialogs.requests().size(), 2u);
    EXPECT_EQ(kvn_test::read_file(path), "a new content that never completes");
}

TEST_F(FileSaveable, AReplacementThatCannotBeRenamedIsReportedAndCleanedUp) {
    // A folder in the target's place: the finished file cannot replace it.
    const fs::path path = file("taken.kvntest");
    // A file cannot be renamed over a directory, and the subfolder also keeps the directory from
    // being removed as an empty one. The writer itself succeeds, so the failure comes from the
    // replacement step.
    fs::create_directories(path / "inside");
    reset_error_session();
    // Has to exist before the save, since the error is logged during it.
    kvn_test::log_recorder log;
    text_document document{*cfg, dialogs};
    EXPECT_FALSE(document.save_to_path(to_wx(path)));
    EXPECT_TRUE(fs::is_directory(path / "inside"));
    EXPECT_EQ(folder_entries(), std::vector<std::string>{"taken.kvntest"});
    const auto errors = log.texts(wxLOG_Error);
    ASSERT_FALSE(errors.empty());
    // rfind with position 0 can match only at the start, so this tests the beginning of the
    // message and leaves its ending free. Only the last error is compared; earlier ones are
    // allowed.
    EXPECT_EQ(errors.back().rfind("Error:LS008: Cannot replace file " + path.string(), 0), 0u) << errors.back();
}

TEST_F(FileSaveable, AFailedLoadKeepsTheChosenFileAndTheNeedToAsk) {
    const fs::path path = file("broken.kvntest");
    kvn_test::write_file(path, "garbage");
    text_document document{*cfg, dialogs};
    document.fail_load = true;
    EXPECT_FALSE(document.load_from(to_wx(path)));
    // The file becomes current although its content could not be loaded, unlike after a cancelled
    // dialog, which keeps the previous one.
    EXPECT_EQ(to_path(document.current_file()), path);

    dialogs.cancel();
    EXPECT_FALSE(document.save(true));
    EXPECT_EQ(dialogs.requests().size(), 1u) << "the failed load did not clear the need to ask";
}

}  // namespace
