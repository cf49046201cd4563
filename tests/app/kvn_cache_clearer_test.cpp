/*
 * Runs the cache clearer on real folders inside a throw-away home and checks what is left on disk.
 * One test covers files and folders, one covers symbolic links, and one covers roots that must be
 * turned down. The last asks kvn_cache_root_refused first and then calls kvn_clear_all_caches on
 * the same roots, so both the judgement and its effect are checked. Files outside the cache serve
 * as witnesses that nothing else was touched.
 */
#include "app/kvn_cache_clearer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/kvn_user_folders.h"
#include "support/kvn_test_env.h"

namespace fs = std::filesystem;

namespace {

// A throw-away home with the program's cache folder, a configuration file
// and a folder outside the cache that links in the cache point to.
struct cache_fixture {
    // Must come first: members are initialised in order, and the cache path below is asked of the
    // user folders, which have to point into the throw-away home by then.
    kvn_test::temp_home home;
    fs::path cache = kvn_user_folders::local_data_folder();
    fs::path outside = home.root() / "outside";

    cache_fixture() {
        fs::create_directories(cache);
        kvn_test::write_file(home.config_file(), "<config/>");
        kvn_test::write_file(outside / "kept.txt", "outside");
    }
};

}  // namespace

TEST(ClearAllCaches, DeletesFilesRemovesEmptyFoldersKeepsFoldersThatHeldFiles) {
    cache_fixture f;
    kvn_test::write_file(f.cache / "thumbs/a.png", "a");
    kvn_test::write_file(f.cache / "thumbs/b.png", "b");
    fs::create_directories(f.cache / "empty");
    fs::create_directories(f.cache / "outer/inner");  // held only a folder: stays, its empty child goes
    kvn_test::write_file(f.cache / ".hidden", "h");
    kvn_test::write_file(f.cache / "top.bin", "t");

    kvn_clear_all_caches(f.cache);

    EXPECT_TRUE(fs::is_directory(f.cache));
    // A folder is judged by what it held when the walk met it: thumbs held two files and stays,
    // now empty, while a folder that was empty already is removed.
    EXPECT_TRUE(fs::is_directory(f.cache / "thumbs"));  // not empty when met
    EXPECT_TRUE(fs::is_empty(f.cache / "thumbs"));
    EXPECT_FALSE(fs::exists(f.cache / "empty"));
    EXPECT_TRUE(fs::is_directory(f.cache / "outer"));
    EXPECT_FALSE(fs::exists(f.cache / "outer/inner"));
    EXPECT_FALSE(fs::exists(f.cache / ".hidden"));
    EXPECT_FALSE(fs::exists(f.cache / "top.bin"));
    EXPECT_TRUE(fs::exists(f.home.config_file()));
}

TEST(ClearAllCaches, DeletesLinksAsLinksAndLeavesTheirTargets) {
    cache_fixture f;
    fs::create_directories(f.cache / "media");
    fs::create_directory_symlink(f.outside, f.cache / "media/folder_link");
    fs::create_symlink(f.outside / "kept.txt", f.cache / "file_link");
    fs::create_symlink(f.home.config_file(), f.cache / "config_link");

    kvn_clear_all_caches(f.cache);

    // symlink_status looks at the link itself. Plain exists follows it and would also report a
    // link as gone when only its target had been deleted.
    EXPECT_FALSE(fs::exists(fs::symlink_status(f.cache / "media/folder_link")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(f.cache / "file_link")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(f.cache / "config_link")));
    EXPECT_EQ(kvn_test::read_file(f.outside / "kept.txt"), "outside");
    EXPECT_EQ(kvn_test::read_file(f.home.config_file()), "<config/>");
}

TEST(ClearAllCaches, RefusesRootsThatHoldMoreThanCaches) {
    cache_fixture f;
    fs::create_directory_symlink(f.home.root(), f.cache / "home_link");
    const fs::path configuration = kvn_user_folders::user_data_folder();
    const fs::path home_file = f.home.root() / "letter.txt";
    kvn_test::write_file(home_file, "mine");
    kvn_test::write_file(configuration / "presets/p.xml", "<p/>");

    struct row {
        const char* what;
        fs::path root;
        bool walk;  // also walked for real: only roots inside the throw-away home
    };
    const row refused[] = {
        {"empty", fs::path(), true},
        {"the file system root", "/", false},
        {"a folder holding the home folder", f.home.root().parent_path(), false},
        {"a relative path", "cache", false},
        {"the home folder", kvn_user_folders::home(), true},
        {"the home folder written with a trailing separator", kvn_user_folders::home() / "", true},
        {"the configuration folder", configuration, true},
        {"the folder of the configuration folders", kvn_user_folders::config_home(), true},
        {"a folder inside the configuration folder", configuration / "presets", true},
        {"a link to the home folder", f.cache / "home_link", true},
    };
    for (const row& r : refused) EXPECT_TRUE(kvn_cache_root_refused(r.root)) << r.what;
    EXPECT_FALSE(kvn_cache_root_refused(f.cache));
    // This folder was never created in this test, so a path below the cache is accepted without
    // having to exist.
    EXPECT_FALSE(kvn_cache_root_refused(f.cache / "thumbs"));

    // Walking them for real changes nothing.
    for (const row& r : refused) {
        // Roots that reach beyond the throw-away home are only judged, never walked; if the
        // refusal ever broke, walking them would delete real files.
        if (!r.walk) continue;
        kvn_clear_all_caches(r.root);
        EXPECT_EQ(kvn_test::read_file(home_file), "mine") << r.what;
        EXPECT_EQ(kvn_test::read_file(f.home.config_file()), "<config/>") << r.what;
        EXPECT_EQ(kvn_test::read_file(configuration / "presets/p.xml"), "<p/>") << r.what;
        // For the row that names this link as its root, the link has to survive as well as the
        // home folder behind it.
        EXPECT_TRUE(fs::is_symlink(f.cache / "home_link")) << r.what;
    }
}
