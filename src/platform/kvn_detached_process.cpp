/*
 * Spawns a program with its standard streams on the null device and arranges for someone to
 * collect its exit status. The request is checked first, then the argument array and file actions
 * are built, and then the process is spawned. After a successful spawn the child goes to the
 * request's reaper or, failing that, to a detached thread. The helper classes release the
 * descriptor and the file actions on every return path.
 */
#include "platform/kvn_detached_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "platform/kvn_child_reaper.h"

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

    // The child's three standard streams on the null device (open as
    // null_device in the caller), then its working folder (when one is
    // given).
    bool prepare(int null_device, const std::string& folder) {
        if (!ok_ || null_device < 0) return false;
        for (int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
            // dup2 leaves the copies without the close-on-exec flag, so they survive into the
            // program while the original descriptor does not.
            if (::posix_spawn_file_actions_adddup2(&actions_, null_device, stream) != 0) return false;
        }
        if (!folder.empty() && ::posix_spawn_file_actions_addchdir_np(&actions_, folder.c_str()) != 0) return false;
        return true;
    }
    const posix_spawn_file_actions_t* get() const { return &actions_; }

private:
    posix_spawn_file_actions_t actions_{};
    bool ok_ = false;
};

// Checked ahead of the spawn so that a bad folder can be told apart from a program that fails to
// start. For a folder, X_OK means permission to enter it.
bool usable_folder(const std::string& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    return ::access(folder.c_str(), X_OK) == 0;
}

// The caller's descriptor of the null device, closed when it goes; it is
// not inherited (the child gets its copies through dup2).
class null_device {
public:
    null_device() : fd_(::open("/dev/null", O_RDWR | O_CLOEXEC)) {}
    ~null_device() {
        if (fd_ >= 0) ::close(fd_);
    }
    null_device(const null_device&) = delete;
    null_device& operator=(const null_device&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

void wait_for(pid_t child) {
    int status = 0;
    // A signal can interrupt the wait, which is then repeated; other errors end it.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

void reap_later(pid_t child) {
    std::thread([child] { wait_for(child); }).detach();
}

}  // namespace

bool kvn_detached_process::start(std::vector<std::string> arguments) {
    request asked;
    asked.arguments = std::move(arguments);
    return start(asked) == outcome::started;
}

kvn_detached_process::outcome kvn_detached_process::start(const request& asked) {
    if (asked.arguments.empty() || asked.arguments[0].empty()) return outcome::start_failed;
    if (!asked.folder.empty() && !usable_folder(asked.folder)) return outcome::folder_unusable;
    // argv needs writable char pointers and the request is const, so the words are copied. The
    // copy must not change once the pointers are taken.
    std::vector<std::string> words = asked.arguments;
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const null_device streams;
    spawn_actions actions;
    if (!actions.prepare(streams.get(), asked.folder)) return outcome::start_failed;
    pid_t child = 0;
    const int failed = asked.search_path ? ::posix_spawnp(&child, argv[0], actions.get(), nullptr, argv.data(), environ)
                                         : ::posix_spawn(&child, argv[0], actions.get(), nullptr, argv.data(), environ);
    // The spawn functions return the error number itself, so any non-zero value is a failure.
    if (failed != 0) return outcome::start_failed;
    // When adopt() refuses, the child still belongs to this call, so exactly one side waits for
    // it.
    if (!asked.reaper || !asked.reaper->adopt(child)) reap_later(child);
    return outcome::started;
}
