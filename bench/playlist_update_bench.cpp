// The per-frame update of the playlist's cells: 10 grids of 20 x 200 IO
// Command cells after every cell was replaced 10 times with the playlist's
// undo off, against the same grids made fresh, in the same run. Replaced
// cells must leave the update: the ratio stays near 1.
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

constexpr int grid_total = 10;
constexpr std::uint32_t columns = 20;
constexpr std::uint32_t cues = 200;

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

// A playlist of 10 IO Command grids, each cell replaced `rounds` times.
std::unique_ptr<kvn_playlist> make_playlist(bench_services& services, int rounds) {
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
    bench_services services;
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
    throwaway_home home("kvn_bench_playlist");
    if (!home.ok()) return 1;
    benchmark::Initialize(&argc, argv);
    // Cell labels are text buttons, which read the main frame's DPI scale.
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "kvn_bench_playlist_update: no display (run under xvfb-run)\n");
        return 1;
    }
    wxTheApp->CallOnInit();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "playlist bench");
    kvn_shell::set_main_windows(frame, nullptr);
    {
        kvn_config_ref config;
        config->set_bool("/windows/misc/playlistgrid", "checkbox_playlist_undo", false);
        kvn_undo_history history;
        kvn_app_context::current().install(&history);
        {
            kvn_widgetregistry registry;
            kvn_bench_fps_ratio_reporter reporter("BM_PlaylistUpdateReplaced", "BM_PlaylistUpdateFresh");
            benchmark::RunSpecifiedBenchmarks(&reporter);
            if (reporter.ours_fps() > 0) {
                std::printf("per-frame update, replaced / fresh: %.3f (goal: at most 1.1)\n",
                            reporter.reference_fps() / reporter.ours_fps());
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
