// Drops of the browser's selection by the kind of the widget dropped on, and
// paths dropped on a folder entry with its question.
#include <gtest/gtest.h>

#include <filesystem>

#include "browser/kvn_filebrowser_drop_services.h"
#include "browser/kvn_filebrowser_drops.h"
#include "browser/kvn_filebrowser_model.h"
#include "browser/kvn_filebrowser_operations.h"
#include "kvn_filebrowser_fixtures.h"

namespace {

using namespace kvn_filebrowser_test;
namespace fs = std::filesystem;

// Stands in for the program's side of a drop: it records each call in order and answers as the
// test chose, so the tests need no dialogs, tracks or media.
class recording_drop_services : public kvn_filebrowser_drop_services {
public:
    bool add_live_clip(const std::string& path, bool on_track) override {
        added.push_back(path + (on_track ? " on track" : ""));
        // A path containing "broken" counts as media that does not open. It is recorded before the
        // answer, so failed attempts appear in the list too.
        return path.find("broken") == std::string::npos;
    }
    void hand_paths(const std::set<std::string>& paths) override { handed.push_back(paths); }
    bool ask_yes_no(const std::string& question, const std::string& title) override {
        questions.push_back(question + "|" + title);
        return answer;
    }
    std::vector<std::string> added;
    std::vector<std::set<std::string>> handed;
    std::vector<std::string> questions;
    bool answer = true;
};

// The member order matters: the operations work on the model, and the drops on the model, the
// operations and the services, so each is built after what it refers to.
class FilebrowserDrops : public ::testing::Test {
protected:
    temp_folder folder;
    kvn_filebrowser_model model{[] { return std::vector<std::string>{"/"}; }};
    kvn_filebrowser_operations operations{model};
    recording_drop_services services;
    kvn_filebrowser_drops drops{model, operations, services};

    // Reads the folder anew, so a test creates its files before calling this. The first flag makes
    // each name join the selection instead of replacing it.
    void select(const std::vector<std::string>& names) {
        model.read_directory(folder.path().string());
        for (const std::string& name : names) model.select(folder / name, {true, false});
    }
};

TEST_F(FilebrowserDrops, TheTargetsKindDecides) {
    using action = kvn_filebrowser_drops::action;
    // Kind 55 does nothing although 56 and 57 hand over paths, so the kinds must be matched one by
    // one and not as a range.
    const struct {
        int kind;
        action expected;
    } cases[] = {{3, action::delete_selection}, {6, action::add_on_track},
                 {12, action::add_on_track},    {11, action::add_to_live_editor},
                 {15, action::hand_paths},      {16, action::hand_paths},
                 {28, action::hand_paths},      {42, action::hand_paths},
                 {56, action::hand_paths},      {57, action::hand_paths},
                 {63, action::hand_paths},      {1, action::nothing},
                 {55, action::nothing}};
    for (const auto& c : cases) EXPECT_EQ(c.expected, kvn_filebrowser_drops::action_for(c.kind)) << c.kind;
}

TEST_F(FilebrowserDrops, TheStatusFieldDeletesWithoutAQuestion) {
    write_bytes(folder / "a.mov", "a");
    fs::create_directory(folder / "full");
    write_bytes(folder / "full/b.mov", "b");
    select({"a.mov", "full"});
    EXPECT_TRUE(drops.drop_selection(3));
    EXPECT_FALSE(fs::exists(folder / "a.mov"));
    // A folder that is not empty survives with its contents, yet the drop still returns true.
    EXPECT_TRUE(fs::exists(folder / "full/b.mov"));
    EXPECT_TRUE(services.questions.empty());
}

TEST_F(FilebrowserDrops, TheLiveEditorAndTracksAddClipsSkippingMediaThatDoNotOpen) {
    for (const char* name : {"a.mov", "broken.mov", "c.png"}) write_bytes(folder / name, name);
    select({"a.mov", "broken.mov", "c.png"});
    // The result is false even though two of the three clips were added, so it does not tell
    // whether anything happened.
    EXPECT_FALSE(drops.drop_selection(11));
    EXPECT_FALSE(drops.drop_selection(12));
    // The clip after the broken one is still tried, and the second drop, on kind 12, differs only
    // in asking for a track.
    const std::vector<std::string> expected = {folder / "a.mov",
                                               folder / "broken.mov",
                                               folder / "c.png",
                                               folder / "a.mov" + " on track",
                                               folder / "broken.mov" + " on track",
                                               folder / "c.png" + " on track"};
    EXPECT_EQ(expected, services.added);
}

TEST_F(FilebrowserDrops, CellsAndPreloadsReceiveThePaths) {
    write_bytes(folder / "a.mov", "a");
    select({"a.mov"});
    EXPECT_TRUE(drops.drop_selection(28));
    ASSERT_EQ(1u, services.handed.size());
    EXPECT_EQ(std::set<std::string>{folder / "a.mov"}, services.handed[0]);
    // Unlike kind 28 above, kind 2 does not take the drop, and the result says so.
    EXPECT_FALSE(drops.drop_selection(2));
}

TEST_F(FilebrowserDrops, AFolderEntryAsksAndMovesUnlessItIsAmongThePaths) {
    fs::create_directory(folder / "into");
    write_bytes(folder / "a.mov", "a");
    services.answer = false;
    // A "no" leaves the file in place, but the drop still counts as handled and returns true.
    EXPECT_TRUE(drops.drop_on_folder(folder / "into", {folder / "a.mov"}));
    EXPECT_TRUE(fs::exists(folder / "a.mov"));
    ASSERT_EQ(1u, services.questions.size());
    EXPECT_EQ("Do you want to move these items?|Do you want to move these items?", services.questions[0]);
    services.answer = true;
    // The target folder is itself among the paths: the question is asked and answered yes, but
    // nothing moves, not even a.mov. The count of questions goes from 1 to 2.
    EXPECT_TRUE(drops.drop_on_folder(folder / "into", {folder / "a.mov", folder / "into"}));
    EXPECT_TRUE(fs::exists(folder / "a.mov"));
    EXPECT_EQ(2u, services.questions.size());
    EXPECT_TRUE(drops.drop_on_folder(folder / "into", {folder / "a.mov"}));
    EXPECT_TRUE(fs::exists(folder / "into/a.mov"));
    // The file a.mov has just been moved away, so this target is no folder. The drop returns true
    // without a question, and the count stays at 3.
    EXPECT_TRUE(drops.drop_on_folder(folder / "a.mov", {folder / "x"}));
    EXPECT_EQ(3u, services.questions.size());
}

}  // namespace
