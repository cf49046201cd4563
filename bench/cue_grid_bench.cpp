// The cue grid's per-frame and per-Go costs:
// - play_timecode_cues on 10,000 cues, every second comment a timecode,
//   against a plain pass that reads the same comments in the same run
//   (goal: at most 3 x);
// - a Go on the last cue of a 20 x 200 grid of empty cells (every earlier
//   cell's exit action runs), as a share of a 60 fps frame (goal: under
//   10 %).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "foundation/config/kvn_config.h"
#include "kvn_bench_fps_ratio_reporter.h"
#include "kvn_bench_playlist_main.h"
#include "kvn_bench_playlist_services.h"
#include "playlist/grid/kvn_playlistcontainer.h"
#include "playlist/kvn_playlist.h"

namespace {

constexpr std::uint32_t timecode_cues = 10000;
constexpr double frame_ms = 1000.0 / 60.0;

// The playlist starts with a grid of one cell, which the benchmark sizes.
void start_with_one_cell(kvn_bench_playlist_services& services) {
    services.config().set_int("/windows/misc/playlistgrid", "cols", 1);
    services.config().set_int("/windows/misc/playlistgrid", "cues", 1);
}

// One column of 10,000 cues; even cues carry timecodes one second apart.
std::unique_ptr<kvn_playlist> make_timecode_playlist(kvn_bench_playlist_services& services) {
    start_with_one_cell(services);
    auto playlist = std::make_unique<kvn_playlist>(services);
    kvn_playlistcontainer& grid = playlist->grid(0);
    grid.resize(1, timecode_cues);
    for (std::uint32_t cue = 0; cue < timecode_cues; cue += 2) {
        const std::uint32_t second = cue / 2;
        grid.get_cue_comment_widget(static_cast<std::int32_t>(cue))
            ->set_text(wxString::Format("%02u:%02u:%02u:00", second / 3600, second / 60 % 60, second % 60));
    }
    return playlist;
}

void BM_PlayTimecodeCues(benchmark::State& state) {
    kvn_bench_playlist_services services;
    auto playlist = make_timecode_playlist(services);
    kvn_playlistcontainer& grid = playlist->grid(0);
    // Past the last timecode: every frame finds the one that fired.
    const wxString current = "23:00:00:00";
    const wxString reference = "XX:XX:XX:XX";
    for (auto _ : state) benchmark::DoNotOptimize(grid.play_timecode_cues(current, reference));
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PlainCommentPass(benchmark::State& state) {
    kvn_bench_playlist_services services;
    auto playlist = make_timecode_playlist(services);
    kvn_playlistcontainer& grid = playlist->grid(0);
    for (auto _ : state) {
        std::size_t colons = 0;
        for (std::int32_t cue = 0; cue < static_cast<std::int32_t>(timecode_cues); ++cue) {
            const wxString& text = grid.get_cue_comment_widget(cue)->text_ref();
            colons += text.length() > 2 && text[2] == ':';
        }
        benchmark::DoNotOptimize(colons);
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_GoOnTheLastCue(benchmark::State& state) {
    kvn_bench_playlist_services services;
    start_with_one_cell(services);
    kvn_playlist playlist(services);
    kvn_playlistcontainer& grid = playlist.grid(0);
    grid.resize(20, 200);
    for (auto _ : state) {
        grid.set_cue_pointer(199);
        grid.play_func(true);
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_PlayTimecodeCues)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainCommentPass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GoOnTheLastCue)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return kvn_bench_playlist_main(argc, argv, "kvn_bench_cue_grid", [] {
        kvn_bench_fps_ratio_reporter timecodes("BM_PlayTimecodeCues", "BM_PlainCommentPass");
        benchmark::RunSpecifiedBenchmarks(&timecodes, "BM_PlayTimecodeCues|BM_PlainCommentPass");
        if (timecodes.ours_fps() > 0) {
            std::printf("timecode cues per frame, against a plain comment pass: %.3f (goal: at most 3)\n",
                        timecodes.reference_fps() / timecodes.ours_fps());
        }
        kvn_bench_fps_ratio_reporter go("BM_GoOnTheLastCue", "BM_GoOnTheLastCue");
        benchmark::RunSpecifiedBenchmarks(&go, "BM_GoOnTheLastCue");
        if (go.ours_fps() > 0) {
            std::printf("a Go on the last cue of 20 x 200, share of a 60 fps frame: %.2f %% (goal: under 10)\n",
                        100.0 * (1000.0 / go.ours_fps()) / frame_ms);
        }
    });
}
