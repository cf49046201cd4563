// One frame's selection work with 10,000 pivots of which 1,000 are
// selected: every pivot asks whether it is selected (as each handle does
// when it is drawn), then one move_selection moves the selected ones. The
// whole frame should stay under 1 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "foundation/system/kvn_shell_state.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_app_context.h"
#include "widgets/pivots/kvn_pivot.h"
#include "widgets/undo/kvn_undo_history.h"

namespace {

constexpr int bench_pivot_count = 10000;
constexpr int bench_selected_every = 10;

void bm_selection_frame(benchmark::State& state) {
    kvn_shell::set_engine_time(0.0);
    // Moved pivots are recorded as in the program.
    kvn_undo_history undo_history;
    kvn_app_context::current().install(&undo_history);
    auto registry = std::make_unique<kvn_widgetregistry>();
    std::vector<std::unique_ptr<kvn_pivot>> pivots;
    pivots.reserve(bench_pivot_count);
    for (int i = 0; i < bench_pivot_count; ++i) {
        pivots.push_back(std::make_unique<kvn_pivot>(false));
        if (i % bench_selected_every == 0) kvn_pivot::set_selected(pivots.back().get(), true);
    }
    kvn_pivot::remember_selection_positions();
    double offset = 0.0;
    for (auto _ : state) {
        int selected = 0;
        for (const auto& pivot : pivots) selected += kvn_pivot::is_selected(pivot.get()) ? 1 : 0;
        benchmark::DoNotOptimize(selected);
        offset += 0.0001;
        kvn_pivot::move_selection(offset, -offset, false);
    }
    state.counters["selected"] = static_cast<double>(kvn_pivot::get_selection().size());
    kvn_pivot::clear_selection();
    pivots.clear();
    registry.reset();
    kvn_app_context::current().install(static_cast<kvn_undo_history*>(nullptr));
}

}  // namespace

BENCHMARK(bm_selection_frame)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
