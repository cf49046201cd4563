// The GUI thread's time of a System Command cell's action that starts
// /bin/true (dry run off, a working folder, the log line included) against
// a bare posix_spawn of /bin/true in the same run. Each side runs rounds of
// starts; the bare side's children are reaped outside the timed part, the
// cell's go to the services' reaper as in the program.
//
// Goal: at most 1.3 x.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <wx/log.h>

#include "kvn_bench_playlist_main.h"
#include "kvn_bench_playlist_services.h"
#include "playlist/cells/kvn_playlistitem_sys_command.h"
#include "playlist/grid/kvn_playlistcontainer.h"
#include "playlist/kvn_playlist.h"

namespace {

constexpr int rounds = 7;
constexpr int starts_per_round = 200;

double steady_ms() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Mean ms of one bare start in a round; the children are reaped afterwards.
double bare_round() {
    char program[] = "/bin/true";
    char* argv[] = {program, nullptr};
    std::vector<pid_t> children;
    const double begin = steady_ms();
    for (int i = 0; i < starts_per_round; ++i) {
        pid_t child = 0;
        if (::posix_spawn(&child, program, nullptr, nullptr, argv, environ) == 0) children.push_back(child);
    }
    const double spent = steady_ms() - begin;
    for (pid_t child : children) ::waitpid(child, nullptr, 0);
    return spent / starts_per_round;
}

double cell_round(kvn_playlistitem_sys_command& cell) {
    const double begin = steady_ms();
    for (int i = 0; i < starts_per_round; ++i) cell.action();
    const double spent = steady_ms() - begin;
    return spent / starts_per_round;
}

void run_starts() {
    wxLogNull quiet;  // the cell's log line is made, not printed
    kvn_bench_playlist_services services;
    services.config().set_int("/windows/misc/playlistgrid", "cols", 1);
    services.config().set_int("/windows/misc/playlistgrid", "cues", 1);
    kvn_playlist playlist(services);
    kvn_playlistcontainer& grid = playlist.grid(0);
    grid.set_new_item(kvn_pack_position(0, 0), kvn_playlistitem_sys_command::type_code);
    auto& cell = dynamic_cast<kvn_playlistitem_sys_command&>(*grid.get_item(kvn_pack_position(0, 0)));
    cell.OnlyDoDryRun = false;
    cell.SystemCommandExecutable = "/bin/true";
    cell.SystemCommandWorkingDirectory = "/tmp";

    // The best round of each side, alternating, so that both meet the same load.
    double bare = 1e9;
    double action = 1e9;
    for (int round = 0; round < rounds; ++round) {
        bare = std::min(bare, bare_round());
        action = std::min(action, cell_round(cell));
    }
    std::printf("system command start: cell action %.3f ms, bare posix_spawn %.3f ms (best of %d rounds of %d)\n",
                action, bare, rounds, starts_per_round);
    std::printf("cell action against a bare posix_spawn: %.3f x (goal: at most 1.3)\n", action / bare);
}

}  // namespace

int main(int argc, char** argv) { return kvn_bench_playlist_main(argc, argv, "kvn_bench_system_cells", run_starts); }
