// The file browser's file operations on throw-away folders: "(Copy)" names,
// moves, the delete question, rename templates, and nothing ever replaced.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "browser/kvn_filebrowser_model.h"
#include "browser/kvn_filebrowser_operations.h"
#include "browser/kvn_rename_template.h"
#include "kvn_filebrowser_fixtures.h"

namespace {

using namespace kvn_filebrowser_test;
namespace fs = std::filesystem;
using question = kvn_filebrowser_operations::delete_question;

// Checks file operations by their effect on disk. Most tests write files with telling contents,
// show the folder, select entries and run an operation; reading the text back then tells which
// file ended up under which name. The template tests need no folder and compare generated names
// only. The reader below returns just the first line, and an empty string for a file that cannot
// be opened, so a missing file shows up as a failed comparison.
std::string read_text(const std::string& file) {
    std::ifstream in(file);
    std::string text;
    std::getline(in, text);
    return text;
}

class FilebrowserOperations : public ::testing::Test {
protected:
    temp_folder folder;
    kvn_filebrowser_model model{[] { return std::vector<std::string>{"/"}; }};
    kvn_filebrowser_operations operations{model};

    // Reads the folder afresh, so files must exist before the call. Each name is added as if with
    // Ctrl, which toggles: a name given twice would be dropped again.
    void show_and_select(const std::vector<std::string>& names) {
        model.read_directory(folder.path().string());
        for (const std::string& name : names) model.select(folder / name, {true, false});
    }
};

TEST_F(FilebrowserOperations, PastingACopyTwiceIntoItsOwnFolderCountsCopies) {
    write_bytes(folder / "a.mov", "a");
    write_bytes(folder / "noext", "n");
    show_and_select({"a.mov", "noext"});
    model.copy_selection();
    // An empty target means the current folder.
    operations.paste("");
    operations.paste(folder / "a.mov");  // not a folder: the current one
    EXPECT_EQ("a", read_text(folder / "a(Copy).mov"));
    // The first copy has no number and the second gets 1, placed before the extension.
    EXPECT_EQ("a", read_text(folder / "a(Copy)1.mov"));
    EXPECT_TRUE(fs::exists(folder / "noext(Copy)"));
    EXPECT_TRUE(fs::exists(folder / "noext(Copy)1"));
    EXPECT_EQ(2u, model.clipboard().size());
    // Two originals and four copies. The listing is up to date without another read_directory.
    EXPECT_EQ(6u, model.path_list().size());
}

TEST_F(FilebrowserOperations, CutAndPasteMovesAndEmptiesTheClipboard) {
    fs::create_directory(folder / "into");
    write_bytes(folder / "a.mov", "a");
    fs::create_directory(folder / "sub");
    show_and_select({"a.mov", "sub"});
    model.cut_selection();
    // The target is a folder entry, so the items go into it and not into the folder shown.
    operations.paste(folder / "into");
    EXPECT_TRUE(fs::exists(folder / "into/a.mov"));
    EXPECT_TRUE(fs::is_directory(folder / "into/sub"));
    EXPECT_FALSE(fs::exists(folder / "a.mov"));
    EXPECT_TRUE(model.clipboard().empty());
}

TEST_F(FilebrowserOperations, MovingIntoAFolderNeverReplacesAnEntry) {
    fs::create_directory(folder / "into");
    write_bytes(folder / "a.mov", "new");
    write_bytes(folder / "into/a.mov", "old");
    write_bytes(folder / "b.mov", "b");
    // A name already taken in the target makes the move fail, and both files keep their own text.
    EXPECT_FALSE(operations.move_into(folder / "a.mov", folder / "into"));
    EXPECT_EQ("old", read_text(folder / "into/a.mov"));
    EXPECT_EQ("new", read_text(folder / "a.mov"));
    EXPECT_TRUE(operations.move_into(folder / "b.mov", folder / "into"));
    // The source is where the previous move put b.mov, so only the missing target can make this
    // fail.
    EXPECT_FALSE(operations.move_into(folder / "into/b.mov", folder / "missing"));
}

TEST_F(FilebrowserOperations, TheDeleteQuestionAndDeletingOnlyFilesAndEmptyFolders) {
    write_bytes(folder / "a.mov", "a");
    fs::create_directory(folder / "full");
    write_bytes(folder / "full/.hidden", "h");
    fs::create_directory(folder / "empty");
    show_and_select({"full"});
    // The hidden file is not listed but still makes the folder count as non-empty.
    EXPECT_EQ(question::only_non_empty_folders, operations.classify_selection());
    show_and_select({"full", "a.mov", "empty"});
    // One deletable entry is enough for the question to be asked; the full folder is then skipped
    // by the deletion.
    EXPECT_EQ(question::ask_delete, operations.classify_selection());
    operations.delete_selection();
    EXPECT_FALSE(fs::exists(folder / "a.mov"));
    EXPECT_FALSE(fs::exists(folder / "empty"));
    EXPECT_TRUE(fs::exists(folder / "full/.hidden"));
    show_and_select({});
    EXPECT_EQ(question::nothing, operations.classify_selection());
}

TEST(RenameTemplate, FieldsAndCounters) {
    // A run of # becomes a counter from 0 without padding, so ### gives 0 to 10; in A#B##end only
    // the ## is replaced. Without such a run, a number in the name counts on from its value and
    // keeps its width: 09, 10, 11. With neither, the counter is appended. A typed extension is
    // dropped, but a leading dot does not start one.
    const struct {
        const char* typed;
        std::size_t count;
        std::vector<std::string> names;
    } cases[] = {
        {"Clip_###",
         11,
         {"Clip_0", "Clip_1", "Clip_2", "Clip_3", "Clip_4", "Clip_5", "Clip_6", "Clip_7", "Clip_8", "Clip_9",
          "Clip_10"}},
        {"A#B##end.ext", 2, {"A#B0end", "A#B1end"}},
        {"Name_000", 2, {"Name_000", "Name_001"}},
        {"Take 7", 2, {"Take 7", "Take 8"}},
        {"Shot 09", 3, {"Shot 09", "Shot 10", "Shot 11"}},
        {"v2_final", 2, {"v2_final", "v3_final"}},
        {"Clip", 3, {"Clip0", "Clip1", "Clip2"}},
        {"new.avi", 1, {"new"}},
        {".hidden", 1, {".hidden"}},
        {"clip12", 1, {"clip12"}},
    };
    for (const auto& c : cases) {
        // The count matters as well as the text: for a single entry clip12 stays as typed, while
        // Take 7 for two entries yields Take 7 and Take 8.
        const kvn_rename_template names(c.typed, c.count);
        for (std::size_t i = 0; i < c.names.size(); ++i) EXPECT_EQ(c.names[i], names.name_at(i)) << c.typed;
    }
}

TEST(RenameTemplate, OnlyPlainNamesStayInTheFolder) {
    for (const char* bad : {"", ".", "..", "a/b", "/"}) EXPECT_FALSE(is_plain_file_name(bad)) << bad;
    // The explicit length keeps the zero byte inside the string. Built from the literal alone it
    // would end after a, which is a valid name.
    EXPECT_FALSE(is_plain_file_name(std::string("a\0b", 3)));
    for (const char* good : {"a", ".hidden", "a b", "...x"}) EXPECT_TRUE(is_plain_file_name(good)) << good;
}

TEST_F(FilebrowserOperations, RenamingASeriesKeepsEachExtensionInSelectionOrder) {
    for (const char* name : {"b.wav", "a.mov", "c.png"}) write_bytes(folder / name, name);
    show_and_select({"b.wav", "a.mov", "c.png"});
    operations.rename_selection("Take_##");
    // Numbers follow the sorted paths, not the order of selecting: b.wav was picked first but gets
    // 1, after a.mov.
    EXPECT_EQ("a.mov", read_text(folder / "Take_0.mov"));
    EXPECT_EQ("b.wav", read_text(folder / "Take_1.wav"));
    EXPECT_EQ("c.png", read_text(folder / "Take_2.png"));
}

TEST_F(FilebrowserOperations, RenamingOneEntryKeepsItsExtensionAndNeverReplaces) {
    write_bytes(folder / "clip.mov", "clip");
    write_bytes(folder / "taken.mov", "taken");
    show_and_select({"clip.mov"});
    // The typed extension gives way to the entry's own, so the target is taken.mov, which exists,
    // and nothing is renamed.
    operations.rename_selection("taken.avi");
    EXPECT_EQ("taken", read_text(folder / "taken.mov"));
    EXPECT_EQ("clip", read_text(folder / "clip.mov"));
    show_and_select({"clip.mov"});
    operations.rename_selection("new.avi");
    EXPECT_EQ("clip", read_text(folder / "new.mov"));
    show_and_select({"new.mov"});
    // The whole of .hidden counts as the name, and .mov is added to it.
    operations.rename_selection(".hidden");
    EXPECT_TRUE(fs::exists(folder / ".hidden.mov"));
}

TEST_F(FilebrowserOperations, NamesThatLeaveTheFolderAreRefused) {
    fs::create_directory(folder / "sub");
    write_bytes(folder / "clip.mov", "clip");
    // sub exists, so sub/clip would be a reachable target; it is refused for its slash, not for a
    // missing folder.
    for (const char* typed : {"..", "../up", "sub/clip"}) {
        show_and_select({"clip.mov"});
        operations.rename_selection(typed);
        EXPECT_TRUE(fs::exists(folder / "clip.mov")) << typed;
    }
    model.read_directory(folder.path().string());
    for (const char* name : {"..", ".", "a/b", ""}) EXPECT_FALSE(operations.create_directory(name)) << name;
    EXPECT_TRUE(operations.create_directory("New Folder"));
    EXPECT_TRUE(fs::is_directory(folder / "New Folder"));
    // An existing folder of that name counts as a failure, not as success.
    EXPECT_FALSE(operations.create_directory("New Folder"));
}

}  // namespace
