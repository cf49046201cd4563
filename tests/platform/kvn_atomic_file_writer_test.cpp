/*
 * Checks that a file is replaced as a whole or not at all. Text goes to the writer's stream while
 * the target keeps its old content, and commit puts the new text in its place. A writer destroyed
 * without a commit, or whose commit fails, must leave the target as it was and no extra file in
 * the folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/kvn_atomic_file_writer.h"
#include "support/kvn_test_env.h"

namespace fs = std::filesystem;

namespace {

// The names in the folder besides the target's own.
int other_files(const fs::path& folder, const fs::path& target) {
    int count = 0;
    // Each comparison adds 0 or 1. Folders count as well as files, but entries inside subfolders
    // do not.
    for (const auto& entry : fs::directory_iterator(folder)) count += entry.path() != target;
    return count;
}

}  // namespace

TEST(AtomicFileWriter, CommitReplacesTheTargetWithAPrivateFile) {
    kvn_test::temp_home home;
    const fs::path target = home.root() / "settings.xml";
    kvn_test::write_file(target, "old");
    // The target starts out readable by group and others, so the mode 0600 found later must come
    // from the writer and not from the old file.
    fs::permissions(target,
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    {
        kvn_atomic_file_writer writer(target);
        ASSERT_NE(writer.stream(), nullptr);
        std::fputs("new text", writer.stream());
        EXPECT_EQ(kvn_test::read_file(target), "old") << "untouched until the commit";
        EXPECT_TRUE(writer.commit());
        EXPECT_EQ(writer.stream(), nullptr);
        EXPECT_FALSE(writer.commit()) << "a writer commits once";
    }
    EXPECT_EQ(kvn_test::read_file(target), "new text");
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(other_files(home.root(), target), 0);
}

TEST(AtomicFileWriter, UncommittedOrFailedWritesLeaveTheTargetAndNoTemporaryFile) {
    kvn_test::temp_home home;
    const fs::path target = home.root() / "settings.xml";
    kvn_test::write_file(target, "old");
    {
        kvn_atomic_file_writer writer(target);
        ASSERT_NE(writer.stream(), nullptr);
        std::fputs("half", writer.stream());
    }
    EXPECT_EQ(kvn_test::read_file(target), "old");
    EXPECT_EQ(other_files(home.root(), target), 0);

    // A folder under the target's name cannot be replaced by a file.
    const fs::path folder_target = home.root() / "folder";
    // The inner folder lets the test see that the failed commit kept the contents too.
    fs::create_directories(folder_target / "inside");
    {
        kvn_atomic_file_writer writer(folder_target);
        ASSERT_NE(writer.stream(), nullptr);
        std::fputs("text", writer.stream());
        EXPECT_FALSE(writer.commit());
    }
    EXPECT_TRUE(fs::is_directory(folder_target / "inside"));
    // The root holds settings.xml, which is not counted, and the folder; a leftover temporary file
    // would make this 2.
    EXPECT_EQ(other_files(home.root(), target), 1) << "only the folder";

    // No folder to make the temporary file in: nothing to write to.
    kvn_atomic_file_writer nowhere(home.root() / "missing/settings.xml");
    EXPECT_EQ(nowhere.stream(), nullptr);
    EXPECT_FALSE(nowhere.commit());
}
