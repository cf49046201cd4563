// The private temporary folder: only its user may enter it, each one is
// new, and it goes with everything in it, also when an exception passes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>

#include "foundation/files/kvn_private_temp_folder.h"
#include "support/kvn_test_env.h"

namespace {

namespace fs = std::filesystem;

// Checks the folder object from outside, through the file system: two folders alive at once
// differ, and leaving the scope, by its end or by a throw, removes the folder. Each test copies
// the path to a variable outside that scope, since the object is gone by the time the removal is
// checked.
TEST(PrivateTempFolder, IsNewPrivateAndGoesWithItsFiles) {
    fs::path first_path;
    {
        const kvn_private_temp_folder first("kvn_test_private_");
        const kvn_private_temp_folder second("kvn_test_private_");
        first_path = first.path();
        EXPECT_NE(first.path(), second.path());
        EXPECT_EQ(first.path().parent_path(), fs::temp_directory_path());
        // Searching backwards from position 0 can match just at the start, so this demands a
        // prefix.
        EXPECT_EQ(first.path().filename().string().rfind("kvn_test_private_", 0), 0u);
        struct stat status {};
        ASSERT_EQ(stat(first.path().c_str(), &status), 0);
        EXPECT_TRUE(S_ISDIR(status.st_mode));
        // The mask drops the file type bits that st_mode also carries.
        EXPECT_EQ(status.st_mode & 0777, 0700u);
        EXPECT_EQ(first.file("kvn_saved.kvs").utf8_string(), (first.path() / "kvn_saved.kvs").string());
        kvn_test::write_file(first.path() / "kvn_saved.kvs", "part");
        kvn_test::write_file(first.path() / "inner" / "deeper.txt", "more");
    }
    EXPECT_FALSE(fs::exists(first_path));
}

TEST(PrivateTempFolder, GoesWhenAnExceptionPasses) {
    fs::path path;
    try {
        const kvn_private_temp_folder folder("kvn_test_private_");
        path = folder.path();
        kvn_test::write_file(folder.path() / "kvn_saved.kvs", "part");
        throw std::runtime_error("load failed");
    } catch (const std::runtime_error&) {
    }
    // An empty path does not exist either, so the next check alone could pass without a folder.
    ASSERT_FALSE(path.empty());
    EXPECT_FALSE(fs::exists(path));
}

}  // namespace
