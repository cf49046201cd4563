// Curve evaluation as owners do it every frame: evaluate_y at 100,000
// positions that move (no two alike), for curves of 5 and 64 pivots, next
// to the bare table evaluation of the same points on a table built once.
// The curve should cost at most 1.5 times the bare table. The counter
// "cached" shows the evaluation caches after 10^6 distinct positions: it
// stays at the bound whatever the run length.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "foundation/math/kvn_vec3_curve.h"
#include "foundation/system/kvn_shell_state.h"
#include "widgetkinds/animation/kvn_splinecontrol.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_app_context.h"
#include "widgets/undo/kvn_undo_history.h"

namespace {

constexpr int bench_positions = 100000;

kvn_splinecontrol::point_list bench_points(int count) {
    kvn_splinecontrol::point_list points;
    for (int k = 0; k < count; ++k) {
        const double x = static_cast<double>(k) / (count - 1);
        points.emplace_back(x, 0.5 + 0.4 * ((k % 3) - 1) * 0.5);
    }
    return points;
}

// The kind numbers of the table for a curve type (Catmull, Akima).
int bench_table_kind(std::int32_t type) {
    return type == kvn_splinecontrol::akima ? vec3_curve::kind_akima : vec3_curve::kind_overhauser;
}

struct bench_rig {
    bench_rig() {
        kvn_shell::set_engine_time(0.0);
        kvn_app_context::current().install(&undo_history);
        registry = std::make_unique<kvn_widgetregistry>();
    }
    ~bench_rig() {
        registry.reset();
        kvn_app_context::current().install(static_cast<kvn_undo_history*>(nullptr));
    }
    kvn_undo_history undo_history;
    std::unique_ptr<kvn_widgetregistry> registry;
};

void bm_curve_evaluate_y(benchmark::State& state) {
    bench_rig rig;
    const auto count = static_cast<int>(state.range(0));
    const auto type = static_cast<std::int32_t>(state.range(1));
    auto curve = std::make_unique<kvn_splinecontrol>(bench_points(count));
    curve->set_curve_type(type);
    double offset = 0.0;
    for (auto _ : state) {
        float sum = 0.0f;
        for (int k = 0; k < bench_positions; ++k) sum += curve->evaluate_y(offset + k * (1.0 / bench_positions));
        offset += 1e-9;
        benchmark::DoNotOptimize(sum);
    }
    for (int k = 0; k < 1000000; ++k) curve->evaluate_y(0.5 + k * 1e-7);
    state.counters["cached"] = static_cast<double>(curve->cached_positions());
    curve.reset();
}

void bm_table_evaluate(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    const int kind = bench_table_kind(static_cast<std::int32_t>(state.range(1)));
    std::vector<float> flat;
    for (const auto& [x, y] : bench_points(count)) {
        flat.push_back(static_cast<float>(x));
        flat.push_back(static_cast<float>(y));
        flat.push_back(0.0f);
    }
    const vec3_curve table(3u, static_cast<std::uint32_t>(count), flat.data());
    double offset = 0.0;
    for (auto _ : state) {
        float sum = 0.0f;
        vec3f result = table.point(0);
        for (int k = 0; k < bench_positions; ++k) {
            table.evaluate(static_cast<float>(offset + k * (1.0 / bench_positions)), result, kind);
            sum += result.y;
        }
        offset += 1e-9;
        benchmark::DoNotOptimize(sum);
    }
}

}  // namespace

BENCHMARK(bm_curve_evaluate_y)
    ->Args({5, kvn_splinecontrol::catmull})
    ->Args({64, kvn_splinecontrol::catmull})
    ->Args({5, kvn_splinecontrol::akima})
    ->Args({64, kvn_splinecontrol::akima})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(bm_table_evaluate)
    ->Args({5, kvn_splinecontrol::catmull})
    ->Args({64, kvn_splinecontrol::catmull})
    ->Args({5, kvn_splinecontrol::akima})
    ->Args({64, kvn_splinecontrol::akima})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
