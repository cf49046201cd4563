// The start-up of the program itself with and without its splash: from the
// start of the process to its first frame drawn (the frame counter at 101;
// the program logs "First frame drawn" then), each start on a throw-away
// home whose config.xml sets /windows/misc/ showsplash, ended by SIGTERM.
// The two kinds of start take turns in one run; goal: the splash's start
// at most 1.05 x the plain one. Run under a display (xvfb-run with GLX);
// KVN_BENCH_STARTS sets the number of starts of each kind (5).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kvn_bench_home.h"

extern char** environ;

namespace {

using clock_type = std::chrono::steady_clock;

constexpr const char* first_frame_mark = "First frame drawn";
constexpr auto start_deadline = std::chrono::seconds(90);

void write_config(bool splash) {
    const std::filesystem::path folder = std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "KVN" / "config";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "config.xml") << "<KovantaConfiguration20>\n<Configuration0>\n<windows><misc showsplash=\""
                                         << (splash ? 1 : 0)
                                         << "\" /></windows>\n</Configuration0>\n</KovantaConfiguration20>\n";
}

// Reads the pipe until its text holds the mark or the deadline passes.
bool wait_for_mark(int pipe_fd, clock_type::time_point deadline) {
    std::string text;
    char buffer[4096];
    while (clock_type::now() < deadline) {
        pollfd wanted{pipe_fd, POLLIN, 0};
        if (::poll(&wanted, 1, 100) <= 0) continue;
        const ssize_t got = ::read(pipe_fd, buffer, sizeof buffer);
        if (got <= 0) return false;
        text.append(buffer, static_cast<std::size_t>(got));
        if (text.find(first_frame_mark) != std::string::npos) return true;
    }
    return false;
}

// One start of the program: the seconds to its first frame, or a negative
// number when it did not come.
double one_start(const std::string& program, bool splash) {
    const throwaway_home home("kvn_bench_startup");
    if (!home.ok()) return -1;
    write_config(splash);
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDERR_FILENO);
    std::vector<char*> arguments{const_cast<char*>(program.c_str()), nullptr};
    pid_t pid = 0;
    const clock_type::time_point started = clock_type::now();
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    if (spawned != 0) {
        ::close(pipe_fds[0]);
        return -1;
    }
    const bool marked = wait_for_mark(pipe_fds[0], started + start_deadline);
    const double seconds = std::chrono::duration<double>(clock_type::now() - started).count();
    ::kill(pid, SIGTERM);
    char drain[4096];
    while (::read(pipe_fds[0], drain, sizeof drain) > 0) {
    }
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return marked ? seconds : -1;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const char* starts_text = std::getenv("KVN_BENCH_STARTS");
    const int starts = std::max(1, starts_text ? std::atoi(starts_text) : 5);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("NO_AT_BRIDGE", "1", 1);
    std::vector<double> with_splash, without_splash;
    for (int i = 0; i < starts; ++i) {
        for (const bool splash : {true, false}) {
            const double seconds = one_start(KVN_BENCH_PROGRAM, splash);
            if (seconds < 0) {
                std::fprintf(stderr, "KVN did not draw its first frame (showsplash %d)\n", splash ? 1 : 0);
                return 1;
            }
            (splash ? with_splash : without_splash).push_back(seconds);
        }
    }
    for (std::size_t i = 0; i < with_splash.size(); ++i)
        std::printf("start %zu: showsplash 1 %.3f s, showsplash 0 %.3f s\n", i + 1, with_splash[i], without_splash[i]);
    const double on = median(with_splash);
    const double off = median(without_splash);
    std::printf("start-up to the first frame, median of %d starts each: showsplash 1 %.3f s, showsplash 0 %.3f s\n",
                starts, on, off);
    std::printf("ratio (splash / no splash): %.3f x (goal: at most 1.05 x)\n", off > 0 ? on / off : 0.0);
    benchmark::Shutdown();
    return 0;
}
