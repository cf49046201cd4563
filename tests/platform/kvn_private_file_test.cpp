/*
 * Opens private files over a planted link, over a file open to everyone and in a missing folder,
 * then checks what is on disk by mode and content.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/kvn_private_file.h"
#include "support/kvn_test_env.h"

namespace fs = std::filesystem;

namespace {

// An ASSERT in a helper leaves only the helper, so the calling test goes on after a failure.
void write_text(const kvn_private_file& file, const std::string& text) {
    ASSERT_EQ(::write(file.descriptor(), text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

// lstat looks at the link itself, so a link left in place would fail the S_ISREG check. A path
// that cannot be read gives 0, which fails it as well.
unsigned mode_of(const fs::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return 0;
    return info.st_mode;
}

}  // namespace

TEST(PrivateFile, ReplacesWhatIsThereWithANewPrivateFileAndNeverFollowsALink) {
    kvn_test::temp_home home;
    const fs::path victim = home.root() / "victim.txt";
    kvn_test::write_file(victim, "keep me");
    const fs::path planted = home.root() / "report.dmp";
    fs::create_symlink(victim, planted);
    {
        const kvn_private_file file(planted.c_str());
        ASSERT_TRUE(file.is_open());
        write_text(file, "report");
    }
    EXPECT_EQ(kvn_test::read_file(victim), "keep me");
    EXPECT_TRUE(S_ISREG(mode_of(planted)));
    EXPECT_EQ(mode_of(planted) & 0777, 0600u);
    EXPECT_EQ(kvn_test::read_file(planted), "report");

    // An earlier file of the name, readable by others, goes as well.
    fs::permissions(planted, fs::perms::all);
    {
        // The mode passed to open counts only for a new file; truncating this one would leave it
        // at 0777.
        const kvn_private_file file(planted.c_str());
        ASSERT_TRUE(file.is_open());
        write_text(file, "second");
    }
    EXPECT_EQ(mode_of(planted) & 0777, 0600u);
    EXPECT_EQ(kvn_test::read_file(planted), "second");
}

TEST(PrivateFile, PathThatCannotHoldAFileGivesNoDescriptor) {
    kvn_test::temp_home home;
    const kvn_private_file file((home.root() / "missing/report.dmp").c_str());
    EXPECT_FALSE(file.is_open());
    EXPECT_EQ(file.descriptor(), -1);
}
