// The per-frame update of the playlist's cells: 10 grids of 20 x 200 IO
// Command cells after every cell was replaced 10 times with the playlist's
// undo off, against the same grids made fresh, in the same run. Replaced
// cells must leave the update: the ratio stays near 1.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "kvn_bench_fps_ratio_reporter.h"
#include "kvn_bench_playlist_main.h"
#include "kvn_bench_playlist_services.h"
#include "playlist/grid/kvn_playlistcontainer.h"
#include "playlist/kvn_playlist.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_app_context.h"

namespace {

constexpr int grid_total = 10;
constexpr std::uint32_t columns = 20;
constexpr std::uint32_t cues = 200;

// A playlist of 10 IO Command grids, each cell replaced `rounds` times.
std::unique_ptr<kvn_playlist> make_playlist(kvn_bench_playlist_services& services, int rounds) {
    auto playlist = std::make_unique<kvn_playlist>(services);
    for (int g = 1; g < grid_total; ++g) playlist->add_grid();
    for (int g = 0; g < grid_total; ++g) {
        kvn_playlistcontainer& grid = playlist->grid(static_cast<std::size_t>(g));
        grid.resize(columns, cues);
        for (int round = 0; round <= rounds; ++round) {
            for (std::uint32_t column = 0; column < columns; ++column) {
                for (std::uint32_t cue = 0; cue < cues; ++cue) grid.replace_cell(kvn_pack_position(column, cue), 5);
            }
        }
    }
    return playlist;
}

void run_updates(benchmark::State& state, int rounds) {
    kvn_bench_playlist_services services;
    auto playlist = make_playlist(services, rounds);
    kvn_widgetregistry& registry = *kvn_app_context::current().registry();
    for (auto _ : state) registry.frame_update();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["cells"] = static_cast<double>(playlist->cell_registry().live_count());
}

void BM_PlaylistUpdateReplaced(benchmark::State& state) { run_updates(state, 10); }
void BM_PlaylistUpdateFresh(benchmark::State& state) { run_updates(state, 0); }

BENCHMARK(BM_PlaylistUpdateReplaced)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlaylistUpdateFresh)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return kvn_bench_playlist_main(argc, argv, "kvn_bench_playlist_update", [] {
        kvn_bench_fps_ratio_reporter reporter("BM_PlaylistUpdateReplaced", "BM_PlaylistUpdateFresh");
        benchmark::RunSpecifiedBenchmarks(&reporter);
        if (reporter.ours_fps() > 0) {
            std::printf("per-frame update, replaced / fresh: %.3f (goal: at most 1.1)\n",
                        reporter.reference_fps() / reporter.ours_fps());
        }
    });
}
