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

#include <wx/app.h>
#include <wx/frame.h>

#include "foundation/config/kvn_config.h"
#include "foundation/system/kvn_shell_state.h"
#include "kvn_bench_fps_ratio_reporter.h"
#include "kvn_bench_home.h"
#include "playlist/kvn_playlist.h"
#include "playlist/kvn_playlist_services.h"
#include "playlist/kvn_playlistcontainer.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_undo_history.h"
#include "widgets/kvn_widgetregistry.h"

namespace {

constexpr std::uint32_t timecode_cues = 10000;
constexpr double frame_ms = 1000.0 / 60.0;

class bench_services final : public kvn_playlist_services {
public:
    std::int64_t engine_time_ms() const override { return 0; }
    void simulate_events(const std::string&) override {}
    void reset_timer_clock() override {}
    bool is_playlist_tab_active() const override { return true; }
    void request_state_update() override {}
    std::optional<std::pair<int, int>> preload_media_size(std::int32_t) override { return std::nullopt; }
    void prealloc_track_textures(const std::vector<kvn_texture_request>&) override {}
    bool remove_layer(const kvn_wptr<kvn_layer>&) override { return false; }
    void run_clipboard_command(clipboard_command) override {}
    kvn_wptr<kvn_clip> find_preload_clip(std::int32_t) override { return {}; }
    kvn_wptr<kvn_layer> play_preload(std::int32_t) override { return {}; }
    double preload_layer_opacity(std::int32_t) override { return 1.0; }
    bool set_preload_layer_placement(std::int32_t, std::int32_t) override { return false; }
    void deselect_preloads() override {}
    kvn_wptr<kvn_clip> open_text_clip(const wxString&) override { return {}; }
    kvn_wptr<kvn_layer> place_clip(const kvn_wptr<kvn_clip>&, std::int32_t, std::int32_t) override { return {}; }
    std::int32_t layer_count() const override { return 8; }
    std::int32_t track_count() const override { return 2; }
};

// One column of 10,000 cues; even cues carry timecodes one second apart.
std::unique_ptr<kvn_playlist> make_timecode_playlist(bench_services& services) {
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
    bench_services services;
    auto playlist = make_timecode_playlist(services);
    kvn_playlistcontainer& grid = playlist->grid(0);
    // Past the last timecode: every frame finds the one that fired.
    const wxString current = "23:00:00:00";
    const wxString reference = "XX:XX:XX:XX";
    for (auto _ : state) benchmark::DoNotOptimize(grid.play_timecode_cues(current, reference));
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PlainCommentPass(benchmark::State& state) {
    bench_services services;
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
    bench_services services;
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
    throwaway_home home("kvn_bench_cue_grid");
    if (!home.ok()) return 1;
    benchmark::Initialize(&argc, argv);
    // Comment cells are text buttons, which read the main frame's DPI scale.
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "kvn_bench_cue_grid: no display (run under xvfb-run)\n");
        return 1;
    }
    wxTheApp->CallOnInit();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "cue grid bench");
    kvn_shell::set_main_windows(frame, nullptr);
    {
        kvn_config_ref config;
        config->set_bool("/windows/misc/playlistgrid", "checkbox_playlist_undo", false);
        config->set_int("/windows/misc/playlistgrid", "cols", 1);
        config->set_int("/windows/misc/playlistgrid", "cues", 1);
        kvn_undo_history history;
        kvn_app_context::current().install(&history);
        {
            kvn_widgetregistry registry;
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
        }
        kvn_app_context::current().install(static_cast<kvn_undo_history*>(nullptr));
    }
    kvn_shell::set_main_windows(nullptr, nullptr);
    frame->Destroy();
    benchmark::Shutdown();
    wxEntryCleanup();
    return 0;
}
