// The file browser's model apart from drawing: listing order, history,
// selection, keys, the wheel and detail levels, shortcuts.
#include <gtest/gtest.h>

#include <filesystem>

#include "browser/kvn_filebrowser_input.h"
#include "browser/kvn_filebrowser_model.h"
#include "browser/kvn_filebrowser_operations.h"
#include "kvn_filebrowser_fixtures.h"

namespace {

using namespace kvn_filebrowser_test;
namespace fs = std::filesystem;

// Runs the browser's model against a real folder on disk that is made anew for each test. The
// fixture builds the operations on the model and the input on both, so a key, a wheel notch and a
// direct call change the same listing, selection and clipboard. Tests about listings create their
// files first, then call read_directory, and compare what the model reports. The fixed volume list
// below stands in for the machine's drives, so the drive view gives the same result wherever the
// tests run.
std::vector<std::string> two_volumes() { return {"/", "/media/usb"}; }

class FilebrowserModel : public ::testing::Test {
protected:
    // The order of these members matters. root reads folder while it is initialised, and
    // operations and input are constructed from the model, so each must follow what it uses.
    // Destruction runs backwards, which removes the folder last.
    temp_folder folder;
    kvn_filebrowser_model model{two_volumes};
    kvn_filebrowser_operations operations{model};
    kvn_filebrowser_input input{model, operations};
    std::string root = folder.path().string();

    // Cuts each listed path to its last component, so expected lists need not contain the random
    // name of the temporary folder.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const std::string& path : model.path_list()) out.push_back(filebrowser_file_name(path));
        return out;
    }
};

TEST_F(FilebrowserModel, FoldersAndFilesAreMixedInCaseInsensitiveOrderHiddenFilesLeftOut) {
    write_bytes(folder / "b.txt", "b");
    write_bytes(folder / "a.mov", "a");
    write_bytes(folder / ".hidden", "h");
    fs::create_directory(folder / "A");
    fs::create_directory(folder / ".config");
    // The slash at the end is deliberate: the current path must come back without it.
    model.read_directory(root + "/");
    EXPECT_EQ(root, model.current_path());
    // The leading dot hides a file but not a folder, so .config is listed and .hidden is not.
    const std::vector<std::string> expected = {".config", "A", "a.mov", "b.txt"};
    EXPECT_EQ(expected, names());
    ASSERT_TRUE(model.has_parent_entry());
    EXPECT_TRUE(model.entries()[0].parent);
    EXPECT_EQ(filebrowser_folder_part(root), model.entries()[0].path);
    // entries() starts with the parent link, which path_list() lacks, so indexes are shifted by
    // one: A is path 1 but entry 2, and a.mov is path 2 but entry 3.
    EXPECT_TRUE(model.entries()[2].folder);
    EXPECT_FALSE(model.entries()[3].folder);
}

TEST_F(FilebrowserModel, TheDriveViewListsTheVolumesAndUpFromTheRootShowsIt) {
    model.read_directory("/");
    EXPECT_EQ("/", model.current_path());
    model.go_up();
    // An empty current path stands for the drive view. It has nothing above it, hence no parent
    // link.
    EXPECT_EQ("", model.current_path());
    EXPECT_EQ(two_volumes(), model.path_list());
    EXPECT_FALSE(model.has_parent_entry());
}

TEST_F(FilebrowserModel, ATypedPathThatNamesNoFolderEmptiesTheListAndKeepsTheFolder) {
    write_bytes(folder / "a.mov", "a");
    model.read_directory(root);
    // A half-typed path leaves the current folder at root but clears both lists, the parent link
    // included.
    model.read_directory(root + "/a.m");
    EXPECT_EQ(root, model.current_path());
    EXPECT_TRUE(model.path_list().empty());
    EXPECT_TRUE(model.entries().empty());
}

TEST_F(FilebrowserModel, BackAndForwardWalkTheFoldersLeft) {
    for (const char* name : {"A", "B", "C"}) fs::create_directory(folder / name);
    model.read_directory(folder / "A");
    model.read_directory(folder / "B");
    model.read_directory(folder / "C");
    ASSERT_TRUE(model.go_back());
    EXPECT_EQ(folder / "B", model.current_path());
    ASSERT_TRUE(model.go_back());
    EXPECT_EQ(folder / "A", model.current_path());
    // Two steps back lead from C over B to A. Nothing was shown before A, so the third is refused,
    // and the refusal leaves the position alone: the next step forward still reaches B.
    EXPECT_FALSE(model.go_back());
    ASSERT_TRUE(model.go_forward());
    EXPECT_EQ(folder / "B", model.current_path());
    // Going forward ends at B. C was the folder being shown when going back began, and it is not
    // reached again this way.
    EXPECT_FALSE(model.go_forward());
}

TEST_F(FilebrowserModel, TheScrollPositionIsRememberedPerFolder) {
    fs::create_directory(folder / "A");
    fs::create_directory(folder / "B");
    // read_directory returns the position remembered for the folder it shows, or 0 for one not
    // seen before. The test stores 0.7 for root, 0.2 for A and 0.4 for B, then returns to each by
    // a different route.
    EXPECT_EQ(0.0, model.read_directory(root));
    model.set_scroll(0.7);
    EXPECT_EQ(0.0, model.read_directory(folder / "A"));
    // Root's 0.7 must not carry over into A.
    EXPECT_EQ(0.0, model.scroll());
    model.set_scroll(0.2);
    EXPECT_EQ(0.0, model.read_directory(folder / "B"));
    model.set_scroll(0.4);
    EXPECT_TRUE(model.go_back());
    EXPECT_EQ(folder / "A", model.current_path());
    EXPECT_DOUBLE_EQ(0.2, model.scroll()) << "going back restores it";
    model.go_up();
    EXPECT_DOUBLE_EQ(0.7, model.scroll()) << "and going up";
    EXPECT_DOUBLE_EQ(0.4, model.read_directory(folder / "B"));
}

TEST_F(FilebrowserModel, SelectionWithCtrlShiftAndAnEmptyAnchor) {
    for (const char* name : {"a", "b", "c", "d"}) write_bytes(folder / name, name);
    model.read_directory(root);
    const auto at = [&](const char* name) { return folder / name; };
    // The modifiers are Ctrl, then Shift. Shift without an anchor selects nothing and only sets
    // the anchor, here c.
    model.select(at("c"), {false, true});
    EXPECT_TRUE(model.selection().empty());
    EXPECT_EQ(at("c"), model.anchor());
    // The range may run upwards: from anchor c to a it takes a, b and c.
    model.select(at("a"), {false, true});
    EXPECT_EQ((std::set<std::string>{at("a"), at("b"), at("c")}), model.selection());
    model.select(at("d"), {true, false});
    EXPECT_EQ(4u, model.selection().size());
    // Ctrl toggles, so b, already selected through the range, drops out again.
    model.select(at("b"), {true, false});
    EXPECT_FALSE(model.is_selected(at("b")));
    model.select(at("d"), {});
    EXPECT_EQ(std::set<std::string>{at("d")}, model.selection());
    // A path outside the listing cannot end a range, so the selection stays as it was.
    model.select("/elsewhere", {false, true});
    EXPECT_EQ(std::set<std::string>{at("d")}, model.selection());
}

TEST_F(FilebrowserModel, KeysGoUpOpenSelectAndUseTheClipboard) {
    fs::create_directory(folder / "sub");
    write_bytes(folder / "sub/x.mov", "x");
    write_bytes(folder / "y.mov", "y");
    model.read_directory(root);
    // The cursor counts entries with the parent link included: 0 is the link, 1 is sub and 2 is
    // y.mov.
    model.set_cursor(0);
    EXPECT_FALSE(input.handle_char(32, {}));  // the parent link is not selected
    model.set_cursor(2);
    EXPECT_FALSE(input.handle_char(13, {}));  // a file does not open
    EXPECT_TRUE(input.handle_char(32, {}));
    EXPECT_EQ(std::set<std::string>{folder / "y.mov"}, model.selection());
    EXPECT_TRUE(input.handle_char(1, {true, false}));  // Ctrl+A as its control code
    EXPECT_EQ(2u, model.selection().size());
    EXPECT_TRUE(input.handle_char('c', {true, false}));
    EXPECT_EQ(model.selection(), model.clipboard());
    EXPECT_TRUE(model.clipboard_copies());
    // Narrows the selection to y.mov before the cut. With sub still in it, the paste inside sub
    // below would be refused.
    model.select(folder / "y.mov", {});
    EXPECT_TRUE(input.handle_char(24, {true, false}));  // Ctrl+X
    EXPECT_FALSE(model.clipboard_copies());
    model.set_cursor(1);
    EXPECT_TRUE(input.handle_char(13, {}));
    EXPECT_EQ(folder / "sub", model.current_path());
    // The clipboard survives the change of folder, and the paste goes into the folder now shown.
    EXPECT_TRUE(input.handle_char('v', {true, false}));
    EXPECT_TRUE(fs::exists(folder / "sub/y.mov"));
    EXPECT_FALSE(fs::exists(folder / "y.mov"));
    EXPECT_TRUE(model.clipboard().empty());
    EXPECT_TRUE(input.handle_char(8, {}));
    EXPECT_EQ(root, model.current_path());
    EXPECT_FALSE(input.handle_char('q', {}));
}

TEST_F(FilebrowserModel, PasteIsRefusedWhenTheClipboardHoldsTheCurrentFolder) {
    fs::create_directory(folder / "sub");
    model.read_directory(root);
    model.select(folder / "sub", {});
    model.copy_selection();
    model.read_directory(folder / "sub");
    // The clipboard holds sub and sub is the current folder, so pasting would put the folder
    // inside itself.
    EXPECT_FALSE(input.handle_char('v', {true, false}));
}

TEST_F(FilebrowserModel, TheWheelScrollsOrWithCtrlMovesTheDetailLevel) {
    // One notch is 120. Turning down gives a positive scroll step of a tenth, and the last
    // argument reverses the sign.
    EXPECT_DOUBLE_EQ(0.1, input.handle_wheel(-120, false, false));
    EXPECT_DOUBLE_EQ(-0.1, input.handle_wheel(120, false, false));
    EXPECT_DOUBLE_EQ(-0.1, input.handle_wheel(-120, false, true));
    EXPECT_EQ(0, model.detail_level());
    // With Ctrl each notch moves the detail value by 0.1: four give 0.4, level 1, and eight give
    // 0.8, level 2. The twenty notches back would pass zero, so the value is clamped there.
    for (int i = 0; i < 4; ++i) input.handle_wheel(120, true, false);
    EXPECT_EQ(1, model.detail_level());
    for (int i = 0; i < 4; ++i) input.handle_wheel(120, true, false);
    EXPECT_EQ(2, model.detail_level());
    for (int i = 0; i < 20; ++i) input.handle_wheel(-120, true, false);
    EXPECT_DOUBLE_EQ(0.0, model.detail_value());
    // The boundaries lie near the thirds: exactly one third is still level 0, while 0.34 is
    // already level 1.
    const struct {
        double value;
        int level;
    } levels[] = {{0.0, 0}, {1.0 / 3.0, 0}, {0.34, 1}, {0.67, 2}, {1.0, 2}};
    for (const auto& c : levels) {
        model.set_detail_value(c.value);
        EXPECT_EQ(c.level, model.detail_level()) << c.value;
    }
}

TEST_F(FilebrowserModel, AtMostOneHundredShortcutsAndNoDuplicates) {
    for (int i = 0; i < 100; ++i) EXPECT_TRUE(model.add_shortcut("/s/" + std::to_string(i)));
    EXPECT_FALSE(model.add_shortcut("/s/extra"));
    model.remove_shortcut("/s/5");
    // Only 99 shortcuts are held now, so this refusal comes from the duplicate and not from the
    // limit.
    EXPECT_FALSE(model.add_shortcut("/s/6"));
    EXPECT_TRUE(model.add_shortcut("/s/extra"));
    EXPECT_EQ(100u, model.shortcuts().size());
    EXPECT_EQ("/s/extra", model.shortcuts().back());
}

// What the shortcut's "Edit Path" field starts with: the last component
// without its extension.
TEST(FilebrowserNamePart, TheLastComponentWithoutExtension) {
    // Only the last dot starts an extension, and a dot at the front of the name starts none.
    const struct {
        const char* path;
        const char* name;
    } cases[] = {{"/media/show/clips", "clips"},
                 {"/media/show/clip.take.mov", "clip.take"},
                 {"/home/user/.config", ".config"},
                 {"/", ""},
                 {"", ""},
                 {"relative.mov", "relative"}};
    for (const auto& c : cases) EXPECT_EQ(c.name, filebrowser_name_part(c.path)) << c.path;
}

}  // namespace
