// The "Cache and File Settings" dialog: the modes and the read-only path
// field, the folder chooser, OK and Cancel of its opener, the tree of a
// generated cache folder and what "Delete" removes (only cache files below
// the cache folder, no link followed), and the per-file settings removed
// or kept while their media is in use.
#include <gtest/gtest.h>

#include <wx/listctrl.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "clips/kvn_clip.h"
#include "dialogs/kvn_cache_folder.h"
#include "dialogs/kvn_dialogfilecache.h"
#include "dialogs/kvn_filecache_settings_command.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/config/kvn_settings_paths.h"
#include "foundation/files/kvn_app_folders.h"
#include "kvn_answering_dialogs.h"
#include "media/kvn_media_cache_fixture.h"
#include "support/kvn_fake_clip_services.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"
#include "tinyxml.h"
#include "widgets/kvn_strong_ref.h"

namespace {

namespace fs = std::filesystem;
namespace s = kvn_settings;

// Creates the missing parent folders first, so a test can name a nested file such as "a/1.kvc"
// without any set-up of its own. The content is the same short text each time, as the tests look
// at names and places.
void touch(const fs::path& file) {
    fs::create_directories(file.parent_path());
    kvn_test::write_file(file, "frames");
}

// The texts of node's children, in order.
std::vector<std::string> children(wxTreeCtrl& tree, wxTreeItemId node) {
    std::vector<std::string> texts;
    wxTreeItemIdValue cookie;
    // The cookie holds the position of this walk. GetFirstChild sets it and GetNextChild moves it
    // on, so each walk needs its own. An invalid id ends the loop, and a node without children
    // gives an empty list.
    for (wxTreeItemId child = tree.GetFirstChild(node, cookie); child.IsOk(); child = tree.GetNextChild(node, cookie))
        texts.push_back(tree.GetItemText(child).utf8_string());
    return texts;
}

// Searches depth first, the node itself before its children, and compares the whole label, as each
// node shows its full path. The root's label ends in "/", so a path without that separator does
// not match it. An invalid id means that nothing was found, so callers must test IsOk().
wxTreeItemId find_node(wxTreeCtrl& tree, wxTreeItemId node, const fs::path& path) {
    if (tree.GetItemText(node).utf8_string() == path.string()) return node;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree.GetFirstChild(node, cookie); child.IsOk(); child = tree.GetNextChild(node, cookie)) {
        const wxTreeItemId found = find_node(tree, child, path);
        if (found.IsOk()) return found;
    }
    return {};
}

class FilecacheDialog : public ::testing::Test {
protected:
    // Building the dialog needs a display. A skip in SetUp also keeps the test body from running,
    // so the tests need no check of their own.
    void SetUp() override {
        if (!kvn_test::require_gui()) GTEST_SKIP() << "no display";
    }
    // Writes the path with the trailing "/" that the folder chooser also stores. Call it before
    // the dialog is built, because the constructor already fills the tree from the stored folder.
    void use_cache_folder(const fs::path& folder) {
        config->set_string(s::abspath_section, s::abspath_key(), folder.string() + "/");
    }
    // Adds the node of path to the selection. Earlier selections stay, so several calls mark
    // several nodes for one "Delete". A failed ASSERT leaves this helper and not the calling test,
    // which then goes on without that node.
    void select(kvn_dialogfilecache& dialog, const fs::path& path) {
        const wxTreeItemId node = find_node(*dialog.tree(), dialog.tree()->GetRootItem(), path);
        ASSERT_TRUE(node.IsOk()) << path;
        dialog.tree()->SelectItem(node);
    }
    // Members are destroyed in reverse order, so the temporary home outlives the configuration and
    // the fake dialogs declared after it.
    kvn_test::temp_home home;
    kvn_test::scratch_config config;
    kvn_test::fake_modal_dialogs dialogs;
};

TEST_F(FilecacheDialog, TheModeDecidesThePathFieldAndTheEnabledControls) {
    kvn_dialogfilecache dialog(nullptr, *config, dialogs, nullptr);
    EXPECT_EQ(dialog.GetTitle(), "Cache and File Settings");
    EXPECT_FALSE(dialog.path()->IsEditable());
    // No stored mode: the absolute folder, whose default is the program's.
    kvn_filecache_settings_command command(*config, dialogs, nullptr);
    // Fills the controls from the store without showing the dialog, so the test can look at them
    // directly and repeat the call after each change of the store.
    command.load_controls(dialog);
    EXPECT_EQ(dialog.mode()->GetSelection(), 2);
    EXPECT_EQ(dialog.path()->GetValue(), get_default_cache_folder());
    struct mode_case {
        int mode;
        // Null stands for the default cache folder, which is found at run time and so cannot be
        // written in the table.
        const char* path;
        bool path_on, choose_on, tree_on;
    };
    // One dialog is reloaded for all cases, so loading has to switch controls on as well as off.
    // Mode 2 comes last because the chooser checks below expect the absolute folder in the path
    // field.
    for (const mode_case& c : {mode_case{1, "cache/", true, false, false}, mode_case{0, "", false, false, false},
                               mode_case{2, nullptr, true, true, true}}) {
        SCOPED_TRACE(c.mode);
        config->set(s::filecache_usecache, c.mode);
        command.load_controls(dialog);
        EXPECT_EQ(dialog.path()->GetValue(), c.path ? wxString(c.path) : get_default_cache_folder());
        EXPECT_EQ(dialog.path()->IsEnabled(), c.path_on);
        EXPECT_EQ(dialog.choose()->IsEnabled(), c.choose_on);
        EXPECT_EQ(dialog.tree()->IsEnabled(), c.tree_on);
    }
    // The relative folder's default went into the store on reading.
    EXPECT_EQ(config->get_string("/filecache/", "relative", "none"), "cache/");

    // A chosen folder is stored at once with one separator and shown.
    const fs::path chosen = home.root() / "frames";
    // The next folder request is answered with Cancel. The chooser must start at the current
    // folder and leave the path field as it was.
    dialogs.cancel();
    wxCommandEvent click;
    dialog.on_choose_cache_folder(click);
    EXPECT_EQ(dialogs.requests().back().message, "Select a new cache directory");
    EXPECT_EQ(dialogs.requests().back().default_dir, get_default_cache_folder());
    EXPECT_EQ(dialog.path()->GetValue(), get_default_cache_folder());
    dialogs.choose(wxString::FromUTF8(chosen.string()));
    dialog.on_choose_cache_folder(click);
    // The chosen ".../frames" is stored as ".../frames/". The key is spelled out here instead of
    // taken from s::abspath_key(), so a changed name in the store would show. The folder itself is
    // not created by this test.
    EXPECT_EQ(config->get_string("/filecache/", "abspath_x64", ""), chosen.string() + "/");
    EXPECT_EQ(dialog.path()->GetValue(), wxString::FromUTF8(chosen.string() + "/"));
}

TEST_F(FilecacheDialog, OkStoresTheModeAndPlaceCancelNothing) {
    config->set(s::filecache_usecache, 1);
    // Cancel has to come first. The OK pass expects mode 1 and position (50, 50) again, which
    // holds only if the Cancel pass stored neither the mode 0 nor the place (70, 80) that it set.
    for (const int answer : {wxID_CANCEL, wxID_OK}) {
        SCOPED_TRACE(answer);
        // The function acts as the user while the command shows its dialog, and its return value
        // becomes the dialog's result. The reference cast throws if another kind of dialog is
        // shown.
        kvn_test::answering_dialogs user([answer](wxDialog& shown) {
            auto& dialog = dynamic_cast<kvn_dialogfilecache&>(shown);
            EXPECT_EQ(dialog.mode()->GetSelection(), 1);
            EXPECT_EQ(dialog.path()->GetValue(), "cache/");
            EXPECT_EQ(dialog.GetPosition(), wxPoint(50, 50));
            dialog.mode()->SetSelection(0);
            dialog.Move(70, 80);
            return answer;
        });
        kvn_filecache_settings_command(*config, user, nullptr).run(nullptr);
    }
    EXPECT_EQ(config->get(s::filecache_usecache), 0);
    EXPECT_EQ(config->get_int("/dialogFilecache/", "posx", 0), 70);
    EXPECT_EQ(config->get_int("/dialogFilecache/", "posy", 0), 80);
}

TEST_F(FilecacheDialog, TheTreeListsEachFolderWithItsCacheFilesAndDeleteRemovesOnlyThose) {
    const fs::path root = home.root() / "cache";
    const fs::path outside = home.root() / "elsewhere";
    // Folders a, b and d hold nothing but cache files, while c also gets a text file below. The
    // difference decides which folders may disappear with their contents.
    for (const char* file : {"a/1.kvc", "a/2.kvc", "b/3.kvc", "c/4.kvc", "d/5.kvc", "top.kvc"}) touch(root / file);
    touch(root / "c/keep.txt");
    touch(outside / "x.kvc");
    // The link leads to a folder with a cache file of its own, so following it would show up both
    // in the tree and in what is deleted.
    fs::create_directory_symlink(outside, root / "link");
    use_cache_folder(root);

    kvn_dialogfilecache dialog(nullptr, *config, dialogs, nullptr);
    wxTreeCtrl& tree = *dialog.tree();
    const wxTreeItemId top = tree.GetRootItem();
    EXPECT_EQ(tree.GetItemText(top).utf8_string(), root.string() + "/");
    const std::string r = root.string() + "/";
    // The folder's own files come before its subfolders, each group sorted by name. The link is
    // missing from the list, so nothing behind it can be selected.
    EXPECT_EQ(children(tree, top), (std::vector<std::string>{r + "top.kvc", r + "a", r + "b", r + "c", r + "d"}));
    EXPECT_EQ(children(tree, find_node(tree, top, root / "a")),
              (std::vector<std::string>{r + "a/1.kvc", r + "a/2.kvc"}));
    EXPECT_EQ(children(tree, find_node(tree, top, root / "c")), (std::vector<std::string>{r + "c/4.kvc"}));

    // Two folders, a file of a third, and a folder with one of its own files.
    select(dialog, root / "a");
    select(dialog, root / "b");
    select(dialog, root / "c/4.kvc");
    select(dialog, root / "d");
    // Here a folder and a file inside it are selected together. Deletion has to cope with the file
    // being covered twice, whichever of the two is handled first.
    select(dialog, root / "d/5.kvc");
    wxCommandEvent click;
    dialog.on_delete_cache_entries(click);
    // a, b and d are removed as folders because nothing is left in them. From c only the selected
    // file goes, as keep.txt still needs the folder.
    for (const char* gone : {"a", "b", "c/4.kvc", "d"}) EXPECT_FALSE(fs::exists(root / gone)) << gone;
    EXPECT_TRUE(fs::exists(root / "c/keep.txt"));
    EXPECT_TRUE(fs::exists(root / "top.kvc"));
    // The root's id from before the deletion is still usable, so its node stayed in place. c is
    // still listed although it has no cache file left.
    EXPECT_EQ(children(tree, top), (std::vector<std::string>{r + "top.kvc", r + "c"}));

    // The root: every cache file below it goes, the folders and links stay.
    tree.SelectItem(top);
    dialog.on_delete_cache_entries(click);
    EXPECT_FALSE(fs::exists(root / "top.kvc"));
    EXPECT_TRUE(fs::exists(root / "c/keep.txt"));
    EXPECT_TRUE(fs::exists(outside / "x.kvc"));
    // With the root selected the tree ends up empty, without even a root item, so top must not be
    // used after this point.
    EXPECT_FALSE(tree.GetRootItem().IsOk());
}

// Works on the folder class directly and so needs no display. delete_path returns the number of
// cache files it removed, and 0 stands for a refusal.
TEST(CacheFolder, DeletesNothingOutsideTheRootThroughLinksOrButCacheFiles) {
    kvn_test::temp_home home;
    const fs::path root = home.root() / "cache";
    const fs::path outside = home.root() / "elsewhere";
    touch(root / "m/frames.kvc");
    touch(root / "m/notes.txt");
    touch(outside / "x.kvc");
    fs::create_directory_symlink(outside, root / "linked");
    // This link has the name of a cache file and lies inside the cache folder, so neither the
    // ending nor the place is enough to allow its deletion.
    fs::create_symlink(outside / "x.kvc", root / "m/linked.kvc");
    const kvn_cache_folder folder(root);
    EXPECT_EQ(folder.delete_path(outside), 0);
    EXPECT_EQ(folder.delete_path(outside / "x.kvc"), 0);
    EXPECT_EQ(folder.delete_path(root / "linked"), 0);
    EXPECT_EQ(folder.delete_path(root / "linked/x.kvc"), 0);
    EXPECT_EQ(folder.delete_path(root / "m/linked.kvc"), 0);
    // As text this path begins with the root, but the two ".." steps lead from m up to the home
    // folder and then into elsewhere. A plain comparison of prefixes would accept it.
    EXPECT_EQ(folder.delete_path(root / "m/../../elsewhere/x.kvc"), 0);
    EXPECT_EQ(folder.delete_path(root / "m/notes.txt"), 0);
    EXPECT_TRUE(fs::exists(outside / "x.kvc"));
    // A folder with other files keeps them and stays; the link in it too.
    EXPECT_EQ(folder.delete_path(root / "m"), 1);
    EXPECT_TRUE(fs::exists(root / "m/notes.txt"));
    EXPECT_TRUE(fs::is_symlink(root / "m/linked.kvc"));
    EXPECT_TRUE(fs::exists(outside / "x.kvc"));
}

class FilecacheSettingsList : public kvn_media_cache_test::media_cache_test {
protected:
    // Removes the common root from the entry's section name, which leaves the name of the child
    // element to look for. A missing root section counts as no entry. The section is a copy owned
    // here, so looking changes nothing in the store.
    bool has_entry(const std::string& file) {
        const std::string section = s::media_file_settings_section(file);
        const std::string key = section.substr(s::media_file_settings_root.size());
        const std::unique_ptr<TiXmlElement> root = (*config)->get_section_copy(s::media_file_settings_root);
        return root && root->FirstChildElement(key.c_str()) != nullptr;
    }
    // Stores the two values that the list shows in its two columns, the file name in column 0 and
    // the codec choice in column 1.
    void store_entry(const std::string& file, const char* codec) {
        const std::string section = s::media_file_settings_section(file);
        (*config)->set_string(section, "filename", file);
        (*config)->set_string(section, "internal_externalcodec", codec);
    }
};

TEST_F(FilecacheSettingsList, EntriesOfUnusedMediaGoThoseInUseStay) {
    kvn_globalmediacache& media = make_cache();
    {
        // With nothing stored the list has its columns but no rows. The inner scope destroys this
        // dialog before the entries are added.
        kvn_dialogfilecache empty(nullptr, **config, dialogs, &media);
        EXPECT_EQ(empty.file_settings()->GetItemCount(), 0);
        EXPECT_EQ(empty.file_settings()->GetColumnCount(), 2);
    }
    store_entry("/shows/unused.mov", "internal");
    store_entry("/shows/used.mov", "external");
    store_entry("/shows/closed.mov", "prefer_external");
    kvn_cached_media* used = media.open_media("/shows/used.mov", false, false);
    ASSERT_NE(used, nullptr);
    // This media is open as well but gets no active user. Its entry may still be deleted, so being
    // open does not count as being in use.
    ASSERT_NE(media.open_media("/shows/unused.mov", false, false), nullptr);
    kvn_test::default_clip_services services;
    kvn_clip clip(services);
    kvn_strong_ref owner(clip);
    // Marks the media as used by the clip, which is what must block the deletion of its entry. The
    // third entry's media is never opened at all.
    used->set_user_active(true, kvn_wptr<kvn_clip>(&clip));

    kvn_dialogfilecache dialog(nullptr, **config, dialogs, &media);
    wxListCtrl& list = *dialog.file_settings();
    ASSERT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(list.GetItemText(0, 0), "/shows/unused.mov");
    EXPECT_EQ(list.GetItemText(1, 1), "external");
    // All three rows are selected for one click, so the refused entry in the middle must not stop
    // the deletion of the one after it.
    for (long row : {0L, 1L, 2L}) list.SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    wxCommandEvent click;
    dialog.on_delete_file_settings(click);
    ASSERT_EQ(dialogs.boxes().size(), 1u);
    EXPECT_EQ(dialogs.boxes()[0].message, "Cannot delete entry while media is in use (running/preload)");
    EXPECT_EQ(dialogs.boxes()[0].caption, "Cannot delete");
    ASSERT_EQ(list.GetItemCount(), 1);
    // The refused entry moves up from row 1 to row 0 once its neighbours are gone.
    EXPECT_EQ(list.GetItemText(0, 0), "/shows/used.mov");
    EXPECT_TRUE(has_entry("/shows/used.mov"));
    EXPECT_FALSE(has_entry("/shows/unused.mov"));
    EXPECT_FALSE(has_entry("/shows/closed.mov"));
    // Ends the use while the clip still exists. The clip is local to this test, whereas the cache
    // belongs to the fixture and lives longer.
    used->set_user_active(false, kvn_wptr<kvn_clip>(&clip));
}

}  // namespace
