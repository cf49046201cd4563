// The file browser's settings and worker together: the last folder, the
// shortcuts and the detail level come from /filebrowser/ and go back when
// the core is destroyed, after its worker has ended.
#include <gtest/gtest.h>

#include <filesystem>

#include "browser/kvn_filebrowser_core.h"
#include "foundation/config/kvn_config.h"
#include "kvn_filebrowser_fixtures.h"
#include "support/kvn_scratch_config.h"

namespace {

using namespace kvn_filebrowser_test;
namespace fs = std::filesystem;

TEST(FilebrowserCore, AnEmptyShortcutListGivesTheHomeFolderAndTheDriveView) {
    kvn_test::scratch_config config;
    temp_folder records;
    // The core is declared last so that it is destroyed first: its destructor writes the settings,
    // and needs the config still alive.
    kvn_filebrowser_core core(*config, records.path().string());
    const std::vector<std::string> expected = {kvn_filebrowser_core::home_folder(), ""};
    EXPECT_EQ(expected, core.model().shortcuts());
}

TEST(FilebrowserCore, SettingsAreReadAtStartAndWrittenAtTheEnd) {
    kvn_test::scratch_config config;
    temp_folder records;
    temp_folder media;
    fs::create_directory(media / "sub");
    write_bytes(media / "sub/a.png", "not really");
    // Stored with a trailing slash, but read and later written back without one.
    config->set_string("/filebrowser/", "lastpath", media.path().string() + "/");
    config->set_double("/filebrowser/", "detail_slider_value", 0.5);
    // The repeated "/one" is dropped on reading and the order of first appearance is kept, leaving
    // "/one", "/two".
    config->set_string_array("/filebrowser/", "shortcuts", {"/one", "/two", "/one"});
    {
        // The inner block ends the core's life before the config is checked, because the settings
        // are written only on destruction.
        kvn_filebrowser_core core(*config, records.path().string());
        EXPECT_EQ(media.path().string(), core.model().current_path());
        // The slider value 0.5 gives level 1. What is stored at the end is the slider value, 1.0,
        // not the level.
        EXPECT_EQ(1, core.model().detail_level());
        EXPECT_EQ((std::vector<std::string>{"/one", "/two"}), core.model().shortcuts());
        core.read_directory(media / "sub");
        core.model().add_shortcut("/three");
        core.model().set_detail_value(1.0);
        core.get_fileinfo(media / "sub/a.png");
        // The file holds no picture data, so the count must reach zero even for a file that cannot
        // be decoded.
        ASSERT_TRUE(wait_for([&] { return core.worker().pending_count() == 0; }));
    }
    EXPECT_EQ(media / "sub", config->get_string("/filebrowser/", "lastpath", ""));
    EXPECT_DOUBLE_EQ(1.0, config->get_double("/filebrowser/", "detail_slider_value", 0.0));
    EXPECT_EQ((std::vector<std::string>{"/one", "/two", "/three"}),
              config->get_string_array("/filebrowser/", "shortcuts"));
}

TEST(FilebrowserCore, AFolderChangeEmptiesTheWorkersQueue) {
    kvn_test::scratch_config config;
    temp_folder records;
    temp_folder media;
    kvn_filebrowser_core core(*config, records.path().string());
    // A stopped worker takes nothing from its queue, so the count of 1 below cannot change by
    // chance before it is checked.
    core.worker().stop();
    core.get_fileinfo(media / "x.mov");
    EXPECT_EQ(1u, core.worker().pending_count());
    // The folder is changed through the model, not the core, and the queue is emptied all the
    // same.
    core.model().read_directory(media.path().string());
    EXPECT_EQ(0u, core.worker().pending_count());
}

TEST(FilebrowserCore, TheHomeButtonStoresWithCtrlAndShowsTheStoredHome) {
    kvn_test::scratch_config config;
    temp_folder records;
    temp_folder media;
    kvn_filebrowser_core core(*config, records.path().string());
    core.read_directory(media.path().string());
    core.go_home(true);
    EXPECT_EQ(media.path().string(), config->get_string("/filebrowser/", "home", ""));
    // Moves away first, so that the last check proves go_home(false) returned to the stored
    // folder.
    core.read_directory("/");
    core.go_home(false);
    EXPECT_EQ(media.path().string(), core.model().current_path());
}

}  // namespace
