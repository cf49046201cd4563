// Programs started and handed to the reaper: every one is reaped as it
// ends (none left as a zombie of this process), one that still runs when
// the reaper goes does not hold it up, and the caller's working folder
// never changes while the children run in folders of their own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/kvn_child_reaper.h"
#include "platform/kvn_detached_process.h"

namespace {

// The machine's clock ticks since boot, as process start times count them.
unsigned long long ticks_now() {
    std::ifstream uptime("/proc/uptime");
    double seconds = 0;
    uptime >> seconds;
    return static_cast<unsigned long long>(seconds * static_cast<double>(::sysconf(_SC_CLK_TCK)));
}

// Children of this process in the state of the letter, started at or after
// the tick (children of other tests of the same run are not counted).
int children_in(char state, unsigned long long started_from) {
    int count = 0;
    const std::string me = std::to_string(::getpid());
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 1));
        std::string letter;
        std::string parent;
        rest >> letter >> parent;
        // The start time is the 20th field after the state.
        std::string field;
        for (int i = 0; i < 18 && rest >> field; ++i) {
        }
        unsigned long long start = 0;
        rest >> start;
        if (parent == me && letter == std::string(1, state) && start >= started_from) ++count;
    }
    return count;
}

template <class Predicate>
bool within_ten_seconds(Predicate done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

TEST(KvnChildReaper, EveryAdoptedChildIsReapedAsItEnds) {
    const std::string before = std::filesystem::read_symlink("/proc/self/cwd").string();
    const unsigned long long began = ticks_now();
    kvn_child_reaper reaper;
    kvn_detached_process::request asked;
    asked.arguments = {"/bin/true"};
    asked.folder = "/";
    asked.search_path = false;
    asked.reaper = &reaper;
    for (int i = 0; i < 50; ++i) ASSERT_EQ(kvn_detached_process::start(asked), kvn_detached_process::outcome::started);
    EXPECT_EQ(std::filesystem::read_symlink("/proc/self/cwd").string(), before);
    EXPECT_TRUE(within_ten_seconds([began] { return children_in('Z', began) == 0; }));
}

TEST(KvnChildReaper, ARunningChildDoesNotHoldTheReaperUp) {
    const auto begin = std::chrono::steady_clock::now();
    {
        kvn_child_reaper reaper;
        kvn_detached_process::request asked;
        asked.arguments = {"/bin/sleep", "30"};
        asked.reaper = &reaper;
        ASSERT_EQ(kvn_detached_process::start(asked), kvn_detached_process::outcome::started);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5));
}

TEST(KvnChildReaper, AFolderThatCannotBeEnteredStartsNothing) {
    kvn_child_reaper reaper;
    kvn_detached_process::request asked;
    asked.arguments = {"/bin/true"};
    asked.reaper = &reaper;
    for (const char* folder : {"/no/such/folder", "/proc/self/stat"}) {
        asked.folder = folder;
        EXPECT_EQ(kvn_detached_process::start(asked), kvn_detached_process::outcome::folder_unusable) << folder;
    }
    asked.folder.clear();
    asked.arguments = {"true"};
    asked.search_path = false;  // no PATH lookup: no such file here
    EXPECT_EQ(kvn_detached_process::start(asked), kvn_detached_process::outcome::start_failed);
    asked.search_path = true;
    EXPECT_EQ(kvn_detached_process::start(asked), kvn_detached_process::outcome::started);
    asked.arguments.clear();
    EXPECT_EQ(kvn_detached_process::start(asked), kvn_detached_process::outcome::start_failed);
}

}  // namespace
