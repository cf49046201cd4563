#include "platform/kvn_detached_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace {

// The spawn's file actions, released when it goes.
class spawn_actions {
public:
    spawn_actions() { ok_ = ::posix_spawn_file_actions_init(&actions_) == 0; }
    ~spawn_actions() {
        if (ok_) ::posix_spawn_file_actions_destroy(&actions_);
    }
    spawn_actions(const spawn_actions&) = delete;
    spawn_actions& operator=(const spawn_actions&) = delete;

    // The child's three standard streams on the null device, then its
    // working folder (when one is given).
    bool prepare(const std::string& folder) {
        if (!ok_) return false;
        if (::posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0) != 0) return false;
        if (::posix_spawn_file_actions_addopen(&actions_, STDOUT_FILENO, "/dev/null", O_WRONLY, 0) != 0) return false;
        if (::posix_spawn_file_actions_addopen(&actions_, STDERR_FILENO, "/dev/null", O_WRONLY, 0) != 0) return false;
        if (!folder.empty() && ::posix_spawn_file_actions_addchdir_np(&actions_, folder.c_str()) != 0) return false;
        return true;
    }
    const posix_spawn_file_actions_t* get() const { return &actions_; }

private:
    posix_spawn_file_actions_t actions_{};
    bool ok_ = false;
};

bool usable_folder(const std::string& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    return ::access(folder.c_str(), X_OK) == 0;
}

void reap_later(pid_t child) {
    std::thread([child] {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

}  // namespace

bool kvn_detached_process::start(std::vector<std::string> arguments) {
    return start(request{std::move(arguments), {}, true}) == outcome::started;
}

kvn_detached_process::outcome kvn_detached_process::start(const request& asked) {
    if (asked.arguments.empty() || asked.arguments[0].empty()) return outcome::start_failed;
    if (!asked.folder.empty() && !usable_folder(asked.folder)) return outcome::folder_unusable;
    std::vector<std::string> words = asked.arguments;
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    spawn_actions actions;
    if (!actions.prepare(asked.folder)) return outcome::start_failed;
    pid_t child = 0;
    const int failed = asked.search_path ? ::posix_spawnp(&child, argv[0], actions.get(), nullptr, argv.data(), environ)
                                         : ::posix_spawn(&child, argv[0], actions.get(), nullptr, argv.data(), environ);
    if (failed != 0) return outcome::start_failed;
    reap_later(child);
    return outcome::started;
}
