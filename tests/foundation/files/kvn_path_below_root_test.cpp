/*
 * Checks path_stays_below_root in its two forms: with a path alone it judges the text, and with a
 * root it also follows symbolic links on disk. The second test therefore builds a real folder tree
 * first.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/files/kvn_path_below_root.h"
#include "support/kvn_test_env.h"

namespace fs = std::filesystem;

// Depth counts at every step, not just at the end: "a/b/../.." goes 1, 2, 1, 0 and stays, while
// "a/../../b" drops to -1 and is refused. Backslashes separate like slashes, and a drive letter is
// refused even without a separator.
TEST(PathBelowRoot, LexicalCases) {
    struct {
        const char* path;
        bool stays;
    } const cases[] = {
        {"", true},
        {"a/../b", true},
        {"a/b/../..", true},
        {"a/./b", true},
        {"...", true},
        {"a\\b\\..\\c", true},
        {"a//b///", true},
        {"a/..\\b", true},
        {"../a", false},
        {"a/../../b", false},
        {"./..", false},
        {"..", false},
        {"..\\..", false},
        {"../..", false},
        {"a\\..\\..\\b", false},
        {"/etc", false},
        {"///", false},
        {"\\etc", false},
        {"\\\\server\\share", false},
        {"C:\\x", false},
        {"c:/x", false},
        {"C:x", false},
    };
    for (const auto& c : cases) EXPECT_EQ(path_stays_below_root(c.path), c.stays) << c.path;
}

TEST(PathBelowRoot, SymbolicLinksAreResolvedAgainstTheRoot) {
    kvn_test::temp_home home;
    const fs::path root = home.root() / "show";
    fs::create_directories(root / "media");
    fs::create_directories(home.root() / "outside");
    fs::create_directory_symlink(home.root() / "outside", root / "escape");
    // A link as such is no reason to refuse a path; this one leads back inside the root.
    fs::create_directory_symlink(root / "media", root / "inner");
    const wxString base(root.native());

    EXPECT_TRUE(path_stays_below_root("media/clip.mov", base));
    EXPECT_TRUE(path_stays_below_root("not/yet/there.mov", base));
    EXPECT_TRUE(path_stays_below_root("inner/clip.mov", base));
    EXPECT_FALSE(path_stays_below_root("escape/clip.mov", base));
    EXPECT_FALSE(path_stays_below_root("escape", base));
    EXPECT_FALSE(path_stays_below_root("..\\outside\\clip.mov", base));
    EXPECT_FALSE(path_stays_below_root("/etc/passwd", base));
    // A sibling whose name begins with the root's name is not below it.
    fs::create_directories(home.root() / "show2");
    fs::create_directory_symlink(home.root() / "show2", root / "twin");
    EXPECT_FALSE(path_stays_below_root("twin/x", base));
    // A root given with a trailing slash must give the same answer.
    EXPECT_TRUE(path_stays_below_root("media/clip.mov", base + "/"));
}
