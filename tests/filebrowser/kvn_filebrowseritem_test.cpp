// One file browser entry as a widget: its kind (56, a shortcut 57), its
// shown name per kind of path, asking the panel for its record, and the
// drops it hands to the panel (dragged on a widget; paths dropped on a
// folder entry).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "browser/kvn_filebrowseritem.h"
#include "browser/kvn_filebrowseritem_owner.h"
#include "browser/kvn_fileinfo.h"
#include "kvn_filebrowser_fixtures.h"
#include "widgets/addresses/kvn_widgetregistry.h"

namespace {

using namespace kvn_filebrowser_test;
namespace fs = std::filesystem;

// Runs browser entries against a fake panel that notes the calls it receives, so a test can tell
// what an entry handled itself and what it passed on. The fixture hands the same panel to the
// entries a test builds, and its public lists grow across the calls of one test, which makes the
// expected counts cumulative. What the panel answers is set through its record, which a test can
// fill in halfway to play a file whose information has just become ready.
class recording_owner : public kvn_filebrowseritem_owner {
public:
    kvn_fileinfo get_fileinfo(const std::string& path) override {
        asked.push_back(path);
        return answer;
    }
    std::size_t selection_count() override { return 1; }
    // Dereferences the target, so an entry has to turn away an empty pointer before it calls the
    // panel.
    bool drop_selection_on(const kvn_wptr<kvn_widget>& target) override {
        dropped_on.push_back(target->get_type_id());
        return true;
    }
    bool drop_paths_on_folder(const std::string& folder, const std::set<std::string>& paths) override {
        folder_drops.emplace_back(folder, paths);
        return true;
    }
    // Handed out as it is at the moment of the call; until a test sets valid, the entry sees a
    // record that is not ready.
    kvn_fileinfo answer;
    std::vector<std::string> asked;
    std::vector<int> dropped_on;
    std::vector<std::pair<std::string, std::set<std::string>>> folder_drops;
};

// Entries are locals of the test bodies, so they are destroyed before the panel and the registry
// held here.
class FilebrowserItem : public ::testing::Test {
protected:
    kvn_widgetregistry registry;
    recording_owner owner;
    temp_folder folder;
};

TEST_F(FilebrowserItem, KindsAndShownNames) {
    fs::create_directory(folder / "clips");
    // A plain entry shows the last part of its path, while a shortcut shows the whole path. The
    // root has no last part and appears as "/". The file a.mov is never created, so its row also
    // covers a path that does not exist.
    const struct {
        bool shortcut;
        std::string path;
        bool parent;
        std::string shown;
        bool directory;
    } cases[] = {
        {false, folder / "clips", false, "clips", true},
        {false, folder / "a.mov", false, "a.mov", false},
        {false, folder.path().string(), true, "..", true},
        {false, "/", false, "/", true},
        {true, "", false, "This PC", false},
        {true, folder / "clips", false, folder / "clips", true},
    };
    for (const auto& c : cases) {
        kvn_filebrowseritem item(owner, c.shortcut);
        item.set_path(c.path, c.parent);
        EXPECT_EQ(c.shortcut ? 57 : 56, item.get_type_id()) << c.path;
        EXPECT_EQ(c.shown, item.get_shown_name()) << c.path;
        EXPECT_EQ(c.directory, item.is_directory()) << c.path;
    }
}

TEST_F(FilebrowserItem, AsksForItsRecordUntilItIsValidThenKeepsItsTexts) {
    kvn_filebrowseritem file(owner, false);
    file.set_path(folder / "a.mov", false);
    file.update_fileinfo();
    file.update_fileinfo();
    EXPECT_EQ(2u, owner.asked.size()) << "asked every frame while there is no record";
    EXPECT_TRUE(file.get_details().empty());

    // From here the panel's answer counts as ready, so the next update is the last one that asks:
    // two earlier requests plus this one make three.
    owner.answer.valid = true;
    owner.answer.width = 1920;
    owner.answer.height = 1080;
    owner.answer.frame_rate = 25;
    // 3725 frames at 25 a second are 149 seconds, shown as 02:29. The audio codec stays unset, so
    // nothing follows h264.
    owner.answer.frame_count = 3725;
    owner.answer.video_codec = "h264";
    owner.answer.size_text = "12.5 MB";
    file.update_fileinfo();
    file.update_fileinfo();
    EXPECT_EQ(3u, owner.asked.size()) << "a valid record is not asked for again";
    EXPECT_EQ("1920x1080 / 25 fps / 02:29 / h264", file.get_details());
    EXPECT_EQ("12.5 MB", file.get_size_text());
    EXPECT_EQ(0u, file.get_thumbnail_texture()) << "no thumbnail, no texture";

    fs::create_directory(folder / "sub");
    kvn_filebrowseritem sub(owner, false);
    sub.set_path(folder / "sub", false);
    sub.update_fileinfo();
    // Still the three requests made for the file above; the update of the folder entry added none.
    EXPECT_EQ(3u, owner.asked.size()) << "folders have no record";
}

TEST_F(FilebrowserItem, DroppedOnAWidgetTheSelectionGoesThereThroughThePanel) {
    kvn_filebrowseritem dragged(owner, false);
    dragged.set_path(folder / "a.mov", false);
    // Built as a shortcut so that its kind, 57, differs from the dragged entry's 56; the noted
    // number then proves which of the two reached the panel.
    kvn_filebrowseritem target(owner, true);
    EXPECT_TRUE(dragged.dropped_on(kvn_wptr<kvn_widget>(&target), 0));
    EXPECT_EQ(std::vector<int>{57}, owner.dropped_on);
    EXPECT_FALSE(dragged.dropped_on(kvn_wptr<kvn_widget>(&dragged), 0)) << "on itself";
    EXPECT_FALSE(dragged.dropped_on({}, 0));
    // The panel accepts whatever it is given, so both refusals above came from the entry itself,
    // without a call.
    EXPECT_EQ(1u, owner.dropped_on.size());
}

TEST_F(FilebrowserItem, PathsDroppedOnAFolderEntryGoToThePanelOthersTakeThemWithoutEffect) {
    fs::create_directory(folder / "into");
    kvn_filebrowseritem into(owner, false);
    into.set_path(folder / "into", false);
    kvn_filebrowseritem file(owner, false);
    file.set_path(folder / "a.mov", false);
    // Points at the same existing folder as the plain entry, which shows that being a shortcut,
    // not the path, is what keeps the drop from the panel.
    kvn_filebrowseritem shortcut(owner, true);
    shortcut.set_path(folder / "into", false);
    // The names arrive as wxString and must reach the panel as UTF-8; the accented name would
    // expose a lossy conversion.
    const std::set<wxString> names{wxString::FromUTF8(folder / "b.mov"), wxString::FromUTF8(folder / "é.mov")};
    EXPECT_TRUE(file.drop_files(names));
    EXPECT_TRUE(shortcut.drop_files(names));
    EXPECT_TRUE(owner.folder_drops.empty());
    EXPECT_TRUE(into.drop_files(names));
    ASSERT_EQ(1u, owner.folder_drops.size());
    EXPECT_EQ(folder / "into", owner.folder_drops[0].first);
    EXPECT_EQ((std::set<std::string>{folder / "b.mov", folder / "é.mov"}), owner.folder_drops[0].second);
    // The parent link ".." is a folder entry too.
    kvn_filebrowseritem parent(owner, false);
    // The entry is shown as "..", yet the panel must be given the real folder path.
    parent.set_path(folder.path().string(), true);
    EXPECT_TRUE(parent.drop_files(names));
    ASSERT_EQ(2u, owner.folder_drops.size());
    EXPECT_EQ(folder.path().string(), owner.folder_drops[1].first);
}

}  // namespace
