// The per-frame update of 10 running Timeline cells with 100 receivers each
// (widgets at remote-control addresses, curves of five pivots) against a bare
// loop of evaluate on the same 1,000 curves at the same positions, in the
// same run (goal: at most 1.5 x).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "foundation/system/kvn_shell_state.h"
#include "kvn_bench_counting_widget.h"
#include "kvn_bench_fps_ratio_reporter.h"
#include "kvn_bench_playlist_main.h"
#include "kvn_bench_playlist_services.h"
#include "playlist/cells/kvn_playlistitem_timeline.h"
#include "playlist/grid/kvn_playlistcontainer.h"
#include "playlist/kvn_playlist.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_app_context.h"

namespace {

// Each benchmark builds its own rig, one row of started Timeline cells whose receivers all carry
// the same curve, and then moves a made-up clock on by one frame per iteration. One loop sets the
// engine time and updates the cells, while the other works out the position itself and calls
// evaluate directly. Both leave their frame rate in the "fps" counter, and main turns the two
// rates from the reporter into the printed ratio.
constexpr std::uint32_t timeline_total = 10;
constexpr int receivers_each = 100;
// One frame of a 60 Hz show.
constexpr double frame_ms = 1000.0 / 60.0;

// Members are destroyed in reverse order, so the playlist goes before the services it was built
// from. The pointers in timelines are plain and own nothing.
struct timeline_rig {
    kvn_bench_playlist_services services;
    std::unique_ptr<kvn_playlist> playlist;
    std::vector<std::unique_ptr<kvn_bench_counting_widget>> widgets;
    std::vector<kvn_playlistitem_timeline*> timelines;

    timeline_rig() {
        // The clock must stand at 1000 before the cells start, because both loops count on from
        // 1000 and the bare one subtracts it again.
        kvn_shell::set_engine_time(1000.0);
        playlist = std::make_unique<kvn_playlist>(services);
        kvn_playlistcontainer& grid = playlist->grid(0);
        grid.resize(timeline_total, 1);
        kvn_widgetregistry& registry = *kvn_app_context::current().registry();
        for (std::uint32_t column = 0; column < timeline_total; ++column) {
            // The cast to a reference throws std::bad_cast if the grid made another kind of cell,
            // so a wrong cell is never timed.
            auto& cell = dynamic_cast<kvn_playlistitem_timeline&>(
                *grid.set_new_item(kvn_pack_position(column, 0), kvn_playlistitem_timeline::type_code));
            for (int i = 0; i < receivers_each; ++i) {
                widgets.push_back(std::make_unique<kvn_bench_counting_widget>());
                const wxString address = wxString::Format("/kvn/bench/%u/%d", column, i);
                // The widget takes the address, such as /kvn/bench/3/42, that the receiver is then
                // made for.
                registry.register_address(widgets.back()->self(), address);
                timeline_receiver receiver = cell.make_receiver(address);
                receiver.curve->set_curve({{0.0, 0.0}, {0.25, 0.8}, {0.5, 0.3}, {0.75, 0.9}, {1.0, 0.1}},
                                          kvn_splinecontrol::loop_hold, kvn_splinecontrol::catmull);
                cell.receivers.push_back(receiver);
            }
            // Ten minutes at 60 Hz are 36,000 frames, so one frame moves the position by only
            // about 0.000028. Looping is meant for runs that last longer than that.
            cell.duration_ms = 600000;
            cell.loop = true;
            cell.action();
            timelines.push_back(&cell);
        }
    }
};

void BM_TimelineUpdate(benchmark::State& state) {
    timeline_rig rig;
    double now = 1000.0;
    for (auto _ : state) {
        now += frame_ms;
        kvn_shell::set_engine_time(now);
        for (kvn_playlistitem_timeline* cell : rig.timelines) cell->update();
    }
    // kIsRate divides the iterations by the elapsed time: 5,000 iterations in 2 s give 2,500. One
    // iteration is one frame of all ten cells.
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_BareEvaluate(benchmark::State& state) {
    timeline_rig rig;
    double now = 1000.0;
    double sum = 0.0;
    for (auto _ : state) {
        now += frame_ms;
        for (kvn_playlistitem_timeline* cell : rig.timelines) {
            // After 9,000 frames 150,000 ms have passed, and 150,000 / 600,000 gives 0.25, the
            // second pivot of the curve.
            const double d = (now - 1000.0) / cell->duration_ms;
            for (timeline_receiver& receiver : cell->receivers) sum += receiver.curve->evaluate(d).second;
        }
        // Handing over the sum keeps the compiler from dropping the evaluate calls, whose results
        // are not used otherwise.
        benchmark::DoNotOptimize(sum);
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_TimelineUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareEvaluate)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return kvn_bench_playlist_main(argc, argv, "kvn_bench_timeline", [] {
        kvn_bench_fps_ratio_reporter reporter("BM_TimelineUpdate", "BM_BareEvaluate");
        benchmark::RunSpecifiedBenchmarks(&reporter);
        // A rate of 0 would mean a division by zero, so no ratio is printed then. The rates are
        // divided the other way round to give a ratio of times: 3,000 bare against 2,000 updated
        // frames a second is 1.5.
        if (reporter.ours_fps() > 0) {
            std::printf("timeline update / bare evaluate: %.3f (goal: at most 1.5)\n",
                        reporter.reference_fps() / reporter.ours_fps());
        }
    });
}
