// Paths stored relative to the show's folder: made relative when saved,
// resolved when loaded, across moved show folders, climbing "..", no base
// (the working directory), paths stored with '\' and missing files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "showfile/kvn_project_paths.h"
#include "support/kvn_test_env.h"
#include "support/kvn_test_working_folder.h"

namespace {

namespace fs = std::filesystem;

// Takes a small show folder on disk through both directions of the path conversion: absolute to
// stored when saving, stored to absolute when loading. Both functions hand back their input when
// they cannot convert it, so the tables leave the expected text empty for such cases and the loops
// put the input in its place. Folders and files are made anew for each test, because the outcome
// depends on what exists on disk.
wxString wx(const fs::path& path) { return wxString::FromUTF8(path.string()); }
// DirName takes the whole path as a folder; the plain wxFileName constructor would read the last
// part, "event", as a file name.
wxFileName folder_name(const fs::path& path) { return wxFileName::DirName(wx(path)); }

class ProjectPaths : public ::testing::Test {
protected:
    kvn_test::temp_home home;
    fs::path show_folder, outside;

    void SetUp() override {
        show_folder = home.root() / "event";
        outside = home.root() / "other";
        kvn_test::write_file(show_folder / "media" / "a.mov", "movie");
        kvn_test::write_file(show_folder / "show.kvn", "show");
        kvn_test::write_file(outside / "x.mov", "outside");
    }
};

TEST_F(ProjectPaths, ShowFolderOfAShowFile) {
    const wxFileName folder = kvn_project_folder_of(wxFileName(wx(show_folder / "show.kvn")));
    // GetPath is asked for the volume but no closing separator, so its text can equal that of
    // show_folder.
    EXPECT_EQ(folder.GetPath(wxPATH_GET_VOLUME).utf8_string(), show_folder.string());
    EXPECT_TRUE(folder.GetFullName().empty()) << "a folder only";
}

TEST_F(ProjectPaths, PathsOfExistingFilesBelowTheShowFolderBecomeRelative) {
    struct relative_case {
        const char* name;
        fs::path path;
        std::string expected;  // empty: the path as given
    };
    const relative_case cases[] = {
        {"below", show_folder / "media" / "a.mov", "media/a.mov"},
        {"beside: kept whole, as a climbing name would not resolve", outside / "x.mov", ""},
        {"missing", show_folder / "media" / "gone.mov", ""},
        {"folder", show_folder / "media", ""},
    };
    for (const relative_case& c : cases) {
        SCOPED_TRACE(c.name);
        // For "missing" this expects the full path back, for "below" the short "media/a.mov".
        const std::string expected = c.expected.empty() ? c.path.string() : c.expected;
        EXPECT_EQ(kvn_make_path_relative(wx(c.path), folder_name(show_folder)).utf8_string(), expected);
    }
}

TEST_F(ProjectPaths, StoredPathsResolveBelowTheShowFolderOnly) {
    struct resolve_case {
        const char* name;
        std::string stored;
        std::string expected;  // empty: the stored path
    };
    const std::string found = (show_folder / "media" / "a.mov").string();
    // The climbing cases lead to other/x.mov, which exists, so a missing file cannot be why they
    // stay as stored. The "dot" case keeps its "." in the result: the path is joined, not
    // normalized.
    const resolve_case cases[] = {
        {"below", "media/a.mov", found},
        {"made on Windows", "media\\a.mov", found},
        {"dot", "./media/a.mov", (show_folder / "." / "media" / "a.mov").string()},
        {"climbing", "../other/x.mov", ""},
        {"climbing on Windows", "..\\other\\x.mov", ""},
        {"climbing inside", "media/../../other/x.mov", ""},
        {"missing", "media/gone.mov", ""},
        {"folder", "media", ""},
        {"absolute", (outside / "x.mov").string(), ""},
        {"drive", "C:\\shows\\media\\a.mov", ""},
    };
    for (const resolve_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string expected = c.expected.empty() ? c.stored : c.expected;
        EXPECT_EQ(kvn_resolve_project_path(wxString::FromUTF8(c.stored), folder_name(show_folder)).utf8_string(),
                  expected);
    }
}

TEST_F(ProjectPaths, AMovedShowFolderFindsItsMedia) {
    const wxString stored = kvn_make_path_relative(wx(show_folder / "media" / "a.mov"), folder_name(show_folder));
    ASSERT_EQ(stored, "media/a.mov");
    const fs::path moved = home.root() / "copy";
    // Just the folder's name changes; the stored text holds no part of it and so fits the new
    // place.
    fs::rename(show_folder, moved);
    EXPECT_EQ(kvn_resolve_project_path(stored, folder_name(moved)).utf8_string(), (moved / "media" / "a.mov").string());
    EXPECT_EQ(kvn_resolve_project_path(stored, folder_name(show_folder)), stored) << "the old folder is gone";
}

TEST_F(ProjectPaths, WithoutABaseTheWorkingDirectoryServes) {
    // The working directory is the show folder here, so an empty base must give the same results
    // as naming that folder.
    const kvn_test::scoped_cwd cwd(show_folder);
    const wxFileName none;
    EXPECT_EQ(kvn_make_path_relative(wx(show_folder / "media" / "a.mov"), none), "media/a.mov");
    EXPECT_EQ(kvn_resolve_project_path("media/a.mov", none).utf8_string(), (show_folder / "media" / "a.mov").string());
    EXPECT_EQ(kvn_resolve_project_path("media\\a.mov", none).utf8_string(), (show_folder / "media" / "a.mov").string());
    // Seen from the working directory this file exists, so the refusal comes from the climbing.
    EXPECT_EQ(kvn_resolve_project_path("../other/x.mov", none), "../other/x.mov");
    EXPECT_EQ(kvn_resolve_project_path("media/gone.mov", none), "media/gone.mov");
}

}  // namespace
