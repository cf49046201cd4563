// Cost of one weak reference (kvn_wptr) to a widget that already has n
// references (10, 1,000 and 10,000): a copy (registration) with its drop
// (unregistration), a move construction with a move assignment, and making
// the n references themselves. Copy and move should cost the same whatever n is.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "foundation/refs/kvn_wptr.h"
#include "widgets/kvn_strong_ref.h"
#include "widgets/kvn_widget.h"

namespace {

struct plain_widget : kvn_widget {
    int get_type_id() const override { return 1; }
};

// A widget with a strong owner and `count` weak references to it.
struct crowded_widget {
    explicit crowded_widget(std::int64_t count) {
        refs.reserve(static_cast<std::size_t>(count));
        for (std::int64_t i = 0; i < count; ++i) refs.emplace_back(&widget);
    }
    plain_widget widget;
    kvn_strong_ref strong{widget};
    std::vector<kvn_wptr<kvn_widget>> refs;
};

void bm_copy(benchmark::State& state) {
    crowded_widget crowd(state.range(0));
    const kvn_wptr<kvn_widget>& source = crowd.refs[crowd.refs.size() / 2];
    for (auto _ : state) {
        kvn_wptr<kvn_widget> copy(source);
        benchmark::DoNotOptimize(copy);
    }
}

void bm_move(benchmark::State& state) {
    crowded_widget crowd(state.range(0));
    kvn_wptr<kvn_widget>& held = crowd.refs[crowd.refs.size() / 2];
    for (auto _ : state) {
        kvn_wptr<kvn_widget> moved(std::move(held));
        benchmark::DoNotOptimize(moved);
        held = std::move(moved);
    }
}

void bm_make_all(benchmark::State& state) {
    for (auto _ : state) {
        crowded_widget crowd(state.range(0));
        benchmark::DoNotOptimize(crowd.refs.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void reference_counts(benchmark::internal::Benchmark* b) { b->Arg(10)->Arg(1'000)->Arg(10'000)->ArgName("refs"); }

}  // namespace

BENCHMARK(bm_copy)->Apply(reference_counts);
BENCHMARK(bm_move)->Apply(reference_counts);
BENCHMARK(bm_make_all)->Apply(reference_counts)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
