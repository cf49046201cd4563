// Auto Step jumps on the frame clock: 1,000 jumps with delays of 0 .. 100
// ms, 20 started in each frame, in a grid of 1,000 Auto Step cells. A loop
// on the steady clock ticks the frame clock (kvn_frame_clock) every
// millisecond, as the clock thread does; each due frame takes its engine
// time through kvn_frame_timing and runs the cells' per-frame updates. A
// jump is late by the engine time of the frame it fires in minus its
// target (the engine time of its start + its delay).
//
// Goal: the largest lateness at most 1.05 x (the mean frame interval of
// the same run + the 1 ms tick).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "app/kvn_frame_clock.h"
#include "app/kvn_frame_timing.h"
#include "foundation/system/kvn_shell_state.h"
#include "kvn_bench_playlist_main.h"
#include "kvn_bench_playlist_services.h"
#include "playlist/cells/kvn_playlistitem_advance.h"
#include "playlist/grid/kvn_playlistcontainer.h"
#include "playlist/kvn_playlist.h"

namespace {

constexpr std::uint32_t jump_count = 1000;
constexpr std::uint32_t jumps_per_frame = 20;
constexpr int frame_rate = 30;
constexpr double tick_ms = 1.0;

double steady_ms() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct jump_record {
    double target = 0.0;
    double fired = -1.0;
};

void run_jumps() {
    kvn_bench_playlist_services services;
    services.config().set_int("/windows/misc/playlistgrid", "cols", 1);
    services.config().set_int("/windows/misc/playlistgrid", "cues", 1);
    kvn_playlist playlist(services);
    kvn_playlistcontainer& grid = playlist.grid(0);
    grid.resize(1, jump_count);
    std::vector<kvn_playlistitem_advance*> cells;
    for (std::uint32_t cue = 0; cue < jump_count; ++cue) {
        grid.set_new_item(kvn_pack_position(0, cue), kvn_playlistitem_advance::type_code);
        auto* cell = dynamic_cast<kvn_playlistitem_advance*>(grid.get_item(kvn_pack_position(0, cue)).target());
        cell->FadeTargetTime = static_cast<std::int32_t>(cue % 101);
        cells.push_back(cell);
    }

    kvn_frame_clock clock;
    kvn_frame_timing timing;
    std::vector<jump_record> records(jump_count);
    std::vector<double> frame_times;
    std::uint32_t started = 0;
    std::uint32_t fired = 0;
    while (fired < jump_count) {
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(tick_ms));
        kvn_clock_inputs in;
        in.now_ms = steady_ms();
        in.frame_rate = frame_rate;
        if (!clock.tick(in)) continue;
        clock.note_posted();
        if (!clock.frame_started()) continue;
        const kvn_frame_begin frame = timing.begin_frame(clock.target(), true, frame_rate, false);
        frame_times.push_back(frame.engine_time);
        for (std::uint32_t i = 0; i < started; ++i) {
            if (records[i].fired >= 0.0) continue;
            cells[i]->update();
            if (!cells[i]->has_conditions()) {
                records[i].fired = frame.engine_time;
                ++fired;
            }
        }
        for (std::uint32_t n = 0; n < jumps_per_frame && started < jump_count; ++n, ++started) {
            records[started].target =
                static_cast<double>(services.engine_time_ms()) + static_cast<double>(cells[started]->FadeTargetTime);
            cells[started]->action();
        }
        clock.frame_finished();
    }

    double latest = 0.0;
    for (const jump_record& record : records) latest = std::max(latest, record.fired - record.target);
    const double interval = frame_times.size() > 1 ? (frame_times.back() - frame_times.front()) /
                                                         static_cast<double>(frame_times.size() - 1)
                                                   : 0.0;
    std::printf("auto step jumps: %u over %zu frames, mean frame interval %.2f ms, largest lateness %.2f ms\n",
                jump_count, frame_times.size(), interval, latest);
    std::printf("largest lateness against one frame + the %.0f ms tick: %.3f x (goal: at most 1.05)\n", tick_ms,
                latest / (interval + tick_ms));
}

}  // namespace

int main(int argc, char** argv) { return kvn_bench_playlist_main(argc, argv, "kvn_bench_auto_step", run_jumps); }
