/*
 * Checks that the per-user folders are worked out from the XDG variables at each call, with places
 * below HOME as the fallback, and that create_private makes folders only their owner can enter.
 * The first three tests each hold a temp_home, so their changes to the environment and the disk
 * start from a root of their own. The last test holds none and looks at the environment the test
 * process itself runs with.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "platform/kvn_user_folders.h"
#include "support/kvn_test_env.h"

TEST(UserFolders, FollowXdgVariablesAndFallBackToHome) {
    kvn_test::temp_home home;
    EXPECT_EQ(kvn_user_folders::user_data_folder(), home.root() / ".config/KVN");
    EXPECT_EQ(kvn_user_folders::local_data_folder(), home.root() / ".cache/KVN");
    unsetenv("XDG_CONFIG_HOME");
    // The XDG specification has relative paths ignored, so this value must give the same folder as
    // an unset variable.
    setenv("XDG_CACHE_HOME", "relative/ignored", 1);
    EXPECT_EQ(kvn_user_folders::user_data_folder(), home.root() / ".config/KVN");
    EXPECT_EQ(kvn_user_folders::local_data_folder(), home.root() / ".cache/KVN");
    setenv("XDG_CONFIG_HOME", (home.root() / "elsewhere").c_str(), 1);
    EXPECT_EQ(kvn_user_folders::user_data_folder(), home.root() / "elsewhere/KVN");
}

TEST(UserFolders, DataHomeFollowsXdgDataHomeAndFallsBackToHome) {
    kvn_test::temp_home home;
    setenv("XDG_DATA_HOME", (home.root() / "data").c_str(), 1);
    EXPECT_EQ(kvn_user_folders::data_home(), home.root() / "data");
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    EXPECT_EQ(kvn_user_folders::data_home(), home.root() / ".local/share");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(kvn_user_folders::data_home(), home.root() / ".local/share");
}

TEST(UserFolders, CreatedFoldersArePrivate) {
    kvn_test::temp_home home;
    const auto folder = home.root() / "a/b/c";
    ASSERT_TRUE(kvn_user_folders::create_private(folder));
    // The parents made on the way are checked too, not only the last folder.
    for (const auto& f : {home.root() / "a", home.root() / "a/b", folder}) {
        struct stat info {};
        ASSERT_EQ(::stat(f.c_str(), &info), 0);
        // The mask drops the file type bits and leaves the permissions.
        EXPECT_EQ(info.st_mode & 0777, 0700u) << f;
    }
    EXPECT_TRUE(kvn_user_folders::create_private(folder));  // already there
    kvn_test::write_file(home.root() / "file", "x");
    // A plain file stands where a parent folder is needed, so nothing can be made below it.
    EXPECT_FALSE(kvn_user_folders::create_private(home.root() / "file/sub"));
}

// Every test process runs with its per-user folders below the build's
// throw-away home, never the real one.
TEST(TestEnvironment, PerUserFoldersLieBelowTheThrowAwayHome) {
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    const std::string h(home);
    EXPECT_NE(h.find("test_home"), std::string::npos) << h;
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) {
        const char* value = std::getenv(name);
        ASSERT_NE(value, nullptr) << name;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(std::string(value).rfind(h, 0), 0u) << name << "=" << value;
    }
    EXPECT_STREQ(std::getenv("LIBGL_ALWAYS_SOFTWARE"), "1");
}
