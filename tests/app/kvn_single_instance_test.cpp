// One program per login: another process holding the lock under the same
// home refuses this one; another home, a lock given back, or no lock at all
// let it run. The other process is this test binary started again with
// only the lock holder below (which exists only in such a child).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <wx/app.h>
#include <wx/utils.h>

#include "app/kvn_single_instance.h"
#include "support/kvn_test_env.h"
#include "support/kvn_test_locale.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Names the home the lock holder takes its lock under.
const char* const holder_flag = "KVN_TEST_LOCK_HOLDER_HOME";
constexpr int ready_fd = 3;  // the holder writes one byte here once it holds the lock

// Another program instance: holds the lock under a home until its standard
// input ends.
class lock_holder {
public:
    explicit lock_holder(const fs::path& home) {
        // Close-on-exec everywhere: the child gets only the ends given to
        // it below (else it would hold its own standard input open).
        int ready[2], control[2];
        if (pipe2(ready, O_CLOEXEC) != 0) return;
        if (pipe2(control, O_CLOEXEC) != 0) {
            close(ready[0]);
            close(ready[1]);
            return;
        }
        if (ready[1] == ready_fd) {  // a dup2 onto itself would keep close-on-exec
            const int moved = fcntl(ready[1], F_DUPFD_CLOEXEC, ready_fd + 1);
            close(ready[1]);
            ready[1] = moved;
        }
        std::string own(holder_flag);
        own += '=';
        const std::size_t prefix = own.size();
        own += home.string();
        std::vector<std::string> variables{own};
        for (char** entry = environ; *entry; ++entry)
            if (std::string_view(*entry).substr(0, prefix) != std::string_view(own).substr(0, prefix))
                variables.emplace_back(*entry);
        std::vector<char*> envp;
        for (auto& v : variables) envp.push_back(v.data());
        envp.push_back(nullptr);
        std::string program = "/proc/self/exe", filter = "--gtest_filter=InstanceLockHolder.*";
        char* argv[] = {program.data(), filter.data(), nullptr};

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, control[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, ready[1], ready_fd);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        const bool spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data()) == 0;
        posix_spawn_file_actions_destroy(&actions);
        close(ready[1]);
        close(control[0]);
        control_ = control[1];
        if (!spawned) pid_ = -1;
        pollfd readable{ready[0], POLLIN, 0};
        char byte = 0;
        holds_ = spawned && poll(&readable, 1, 30000) == 1 && read(ready[0], &byte, 1) == 1 && byte == 'L';
        close(ready[0]);
    }
    ~lock_holder() { end(); }
    lock_holder(const lock_holder&) = delete;
    lock_holder& operator=(const lock_holder&) = delete;

    bool holds() const { return holds_; }

    // Ends the holder, which gives the lock back; true when it ended well.
    bool end() {
        if (control_ >= 0) close(control_);
        control_ = -1;
        if (pid_ <= 0) return false;
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    pid_t pid_ = -1;
    int control_ = -1;
    bool holds_ = false;
};

class SingleInstance : public ::testing::Test {
protected:
    kvn_test::temp_home home;
    kvn_test::log_recorder log;

    void SetUp() override { ASSERT_TRUE(kvn_test::require_gui()); }

    bool refused_with_message() const {
        const auto errors = log.texts(wxLOG_Error);
        return std::find(errors.begin(), errors.end(), kvn_single_instance::another_instance_message) != errors.end();
    }
    fs::path lock_file() const { return home.root() / kvn_single_instance::lock_name().utf8_string(); }
};

TEST_F(SingleInstance, LockNameIsKvnAndTheLogin) {
    EXPECT_EQ(kvn_single_instance::lock_name(), "kvn-" + wxGetUserId());
}

TEST_F(SingleInstance, TakesTheLockAndReleasingGivesItBack) {
    kvn_single_instance instance;
    EXPECT_TRUE(instance.acquire());
    EXPECT_TRUE(instance.has_checker());
    EXPECT_TRUE(fs::exists(lock_file()));
    EXPECT_EQ(kvn_test::read_file(lock_file()), std::to_string(getpid()) + '\0');
    instance.release();
    EXPECT_FALSE(instance.has_checker());
    EXPECT_FALSE(fs::exists(lock_file()));
    EXPECT_TRUE(log.texts(wxLOG_Error).empty());
}

TEST_F(SingleInstance, AnotherProcessUnderTheSameHomeRefusesThisOne) {
    lock_holder other(home.root());
    ASSERT_TRUE(other.holds());
    {
        kvn_single_instance instance;
        EXPECT_FALSE(instance.acquire());
        EXPECT_TRUE(refused_with_message());
    }
    EXPECT_TRUE(fs::exists(lock_file())) << "the refused instance leaves the other's lock alone";
    ASSERT_TRUE(other.end());

    log.clear();
    kvn_single_instance after;
    EXPECT_TRUE(after.acquire()) << "the lock was given back";
    EXPECT_FALSE(refused_with_message());
}

TEST_F(SingleInstance, AnotherProcessUnderAnotherHomeDoesNotCount) {
    kvn_test::temp_home other_home;
    lock_holder other(other_home.root());
    ASSERT_TRUE(other.holds());
    kvn_test::scoped_env back_home("HOME", home.root().string());
    kvn_single_instance instance;
    EXPECT_TRUE(instance.acquire());
    EXPECT_FALSE(refused_with_message());
}

TEST_F(SingleInstance, TakesTheToolkitsDefaultNameWhenItsOwnCannotBeMade) {
    fs::create_directory(lock_file());  // no lock file can be made under the program's name
    kvn_single_instance instance;
    EXPECT_TRUE(instance.acquire());
    EXPECT_TRUE(instance.has_checker());
    EXPECT_TRUE(fs::exists(home.root() / (wxTheApp->GetAppName() + "-" + wxGetUserId()).utf8_string()));
    EXPECT_FALSE(refused_with_message());
}

TEST_F(SingleInstance, RunsWhenNoLockCanBeMadeAtAll) {
    kvn_test::scoped_env no_home("HOME", (home.root() / "missing" / "folder").string());
    kvn_single_instance instance;
    EXPECT_TRUE(instance.acquire());
    EXPECT_FALSE(instance.has_checker());
    EXPECT_FALSE(refused_with_message());
}

// The other instance, only in the child that lock_holder starts.
class InstanceLockHolder : public ::testing::Test {
    void TestBody() override;
};

[[maybe_unused]] const bool holder_registered =
    std::getenv(holder_flag) &&
    ::testing::RegisterTest("InstanceLockHolder", "HoldsTheLockUntilStandardInputEnds", nullptr, nullptr, __FILE__,
                            __LINE__, []() -> ::testing::Test* { return new InstanceLockHolder; });

void InstanceLockHolder::TestBody() {
    kvn_test::scoped_env home("HOME", std::getenv(holder_flag));
    kvn_single_instance instance;
    ASSERT_TRUE(instance.acquire());
    ASSERT_EQ(write(ready_fd, "L", 1), 1);
    close(ready_fd);
    char byte = 0;
    while (read(STDIN_FILENO, &byte, 1) > 0) {
    }
}

}  // namespace
