/*
 * Checks how a folder is handed to the system's file manager: first the argument vector alone,
 * then a real launch, then a launch that can't find the program. For the real launch a small
 * script takes the place of xdg-open through PATH and leaves what it received in a file, which the
 * test waits for. PATH is shared by the whole process, so whatever changes it has to put it back.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "foundation/desktop/kvn_folder_explorer.h"
#include "support/kvn_test_env.h"

namespace fs = std::filesystem;

namespace {

// Puts a stand-in "xdg-open" first on PATH that writes each argument it gets
// on a line of its own into a file; restores PATH afterwards.
class fake_xdg_open {
public:
    explicit fake_xdg_open(const fs::path& folder) : output_(folder / "arguments.txt") {
        fs::create_directories(folder / "bin");
        const fs::path script = folder / "bin/xdg-open";
        // The script writes to a temporary name and then renames it, so the awaited file appears
        // only when complete.
        kvn_test::write_file(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                                         (folder / "arguments.tmp").string() + "\"\nmv \"" +
                                         (folder / "arguments.tmp").string() + "\" \"" + output_.string() + "\"\n");
        fs::permissions(script, fs::perms::owner_all);
        saved_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        // The old PATH stays behind the new folder because the script itself needs mv.
        setenv("PATH", ((folder / "bin").string() + ":" + saved_path_).c_str(), 1);
    }
    ~fake_xdg_open() { setenv("PATH", saved_path_.c_str(), 1); }

    // What the stand-in received, once it has run (empty after 5 s).
    std::string arguments() const {
        for (int i = 0; i < 500 && !fs::exists(output_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return kvn_test::read_file(output_);
    }

private:
    fs::path output_;
    std::string saved_path_;
};

}  // namespace

TEST(FolderExplorer, ArgumentVectorHoldsThePathAsItStands) {
    const auto arguments = explorer_arguments("C:/media/clips");
    ASSERT_EQ(arguments.size(), 2u);
    EXPECT_EQ(arguments[0], "xdg-open");
    EXPECT_EQ(arguments[1], "C:/media/clips");
}

TEST(FolderExplorer, PathReachesTheFileManagerAsOneArgumentWithoutAShell) {
    kvn_test::temp_home home;
    fake_xdg_open opener(home.root());
    // A shell would split or expand this name at the semicolon, the substitutions, the ampersand
    // and the bar. Arriving as one unchanged line shows that none took part, and a run "touch
    // pwned" would leave its file in the current folder.
    const std::string folder = (home.root() / "my clips; touch pwned $(id) `id` & |x").string();
    EXPECT_TRUE(open_folder_in_explorer(wxString::FromUTF8(folder)));
    EXPECT_EQ(opener.arguments(), folder + "\n");
    EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
}

TEST(FolderExplorer, MissingFileManagerIsReportedToTheCaller) {
    kvn_test::temp_home home;
    const std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (home.root() / "empty").c_str(), 1);
    // Only EXPECT is used here, so a failure still reaches the line that restores PATH.
    EXPECT_FALSE(open_folder_in_explorer("/tmp"));
    setenv("PATH", saved.c_str(), 1);
}
