/*
 * Acts on the computer by running xset and amixer as child processes. The four actions go through
 * run, which starts the program without a shell, drains its output, reaps it and reports success
 * only for exit code 0. Each call blocks until the program has ended, and the calling thread waits
 * with it.
 */
#include "system_host_actions.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace lampcheck {
namespace {

std::string command_text(const std::vector<std::string>& arguments)
{
    std::string text;
    for (const auto& argument : arguments)
        text += (text.empty() ? "" : " ") + argument;
    return text;
}

std::string read_all(int fd)
{
    std::string text;
    char buffer[512];
    for (;;) {
        // An error other than EINTR ends the reading like end of file, with the text so far.
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got > 0)
            text.append(buffer, static_cast<size_t>(got));
        else if (got == 0 || errno != EINTR)
            return text;
    }
}

}  // namespace

system_host_actions::system_host_actions(log_function log) : log_(std::move(log)) {}

std::optional<std::string> system_host_actions::run(const std::vector<std::string>& arguments)
{
    int out[2];
    if (pipe(out) != 0) {
        log_("Host action failed: pipe: " + std::string(std::strerror(errno)));
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, out[0]);

    std::vector<char*> argv;
    // These pointers refer into arguments, which must stay unchanged until the spawn.
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must be closed before reading: read_all waits for end of file, which
    // comes only once no process holds that end open.
    close(out[1]);
    // posix_spawnp returns its error number, so the message uses that value and not errno.
    if (spawned != 0) {
        close(out[0]);
        log_("Host action failed: " + command_text(arguments) + ": " + std::strerror(spawned));
        return std::nullopt;
    }
    // Read before waiting: a child that fills the pipe would block and never end if the parent
    // waited first.
    std::string output = read_all(out[0]);
    close(out[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A program ended by a signal counts as failed too.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        log_("Host action failed: " + command_text(arguments));
        return std::nullopt;
    }
    return output;
}

void system_host_actions::wake_displays()
{
    run({"xset", "dpms", "force", "on"});
}

void system_host_actions::sleep_displays()
{
    run({"xset", "dpms", "force", "off"});
}

std::optional<bool> system_host_actions::audio_muted()
{
    const auto output = run({"amixer", "get", "Master"});
    if (!output)
        return std::nullopt;
    // Searched first, so one channel marked [off] is enough to count as muted.
    if (output->find("[off]") != std::string::npos)
        return true;
    if (output->find("[on]") != std::string::npos)
        return false;
    log_("Host action failed: amixer shows no mute switch for Master");
    return std::nullopt;
}

bool system_host_actions::set_audio_muted(bool muted)
{
    return run({"amixer", "-q", "set", "Master", muted ? "mute" : "unmute"}).has_value();
}

}  // namespace lampcheck
