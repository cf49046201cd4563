// The audio analyzer's block analysis (analyze_block on one 1024-sample
// block, with 2 and with 16 band sliders and the tempo detector fed)
// against one fft_float of the same block in the same run. Goal: at most
// 3 times the transform. Printed after the run: each ratio and the share of
// a 1024-frame block period at 44.1 kHz (23.2 ms) that one block takes.
#include <benchmark/benchmark.h>

#include <wx/init.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "audio/kvn_audioanalyzer.h"
#include "audio/kvn_audioanalyzer_stream.h"
#include "foundation/config/kvn_config.h"
#include "foundation/math/kvn_fft.h"
#include "kvn_bench_home.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_app_context.h"

namespace {

constexpr int block_samples = 1024;
constexpr double block_period_us = 1e6 * block_samples / 44100.0;

class bench_stream : public kvn_audioanalyzer_stream {
public:
    bool is_open() const override { return true; }
    double stream_samplerate() const override { return 44100.0; }
    std::size_t output_channel_count() const override { return 2; }
    std::string selected_device_name(int) const override { return "bench"; }
};

std::vector<std::int16_t> music_block() {
    std::vector<std::int16_t> block(block_samples);
    for (int n = 0; n < block_samples; ++n)
        block[static_cast<std::size_t>(n)] = static_cast<std::int16_t>(
            6000.0 * std::sin(0.05 * n) + 3000.0 * std::sin(0.9 * n) + 1000.0 * std::sin(2.1 * n));
    return block;
}

void analyze_block(benchmark::State& state) {
    throwaway_home home("kvn_bench_audio_analyzer");
    kvn_config config(std::filesystem::path(std::getenv("HOME")) / "config.xml");
    kvn_widgetregistry registry;
    bench_stream stream;
    kvn_audioanalyzer analyzer(config, kvn_app_context::current().modal_dialogs(), stream, nullptr);
    analyzer.clear_sliders();
    for (int i = 0; i < state.range(0); ++i)
        analyzer.add_slider(static_cast<float>(i) / static_cast<float>(state.range(0)), 0.05f, 0.5f);
    const std::vector<std::int16_t> block = music_block();
    analyzer.analyze_block(block.data());  // makes the tempo detector
    for (auto _ : state) {
        analyzer.analyze_block(block.data());
        benchmark::ClobberMemory();
    }
}

void transform_only(benchmark::State& state) {
    const std::vector<std::int16_t> block = music_block();
    std::array<float, block_samples> samples{}, real{}, imag{};
    for (auto _ : state) {
        for (int n = 0; n < block_samples; ++n)
            samples[static_cast<std::size_t>(n)] = static_cast<float>(block[static_cast<std::size_t>(n)]);
        fft_float(block_samples, 1, samples.data(), nullptr, real.data(), imag.data());
        benchmark::DoNotOptimize(real.data());
        benchmark::ClobberMemory();
    }
}

// Prints as usual and keeps each benchmark's time per iteration (in the
// benchmarks' unit): the median of its repetitions, or its one run.
class ratio_reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const std::string name = run.run_name.str();
            if (run.aggregate_name == "median") {
                times[name] = run.GetAdjustedRealTime();
                medians[name] = true;
            } else if (run.aggregate_name.empty() && !medians[name]) {
                times[name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
    std::map<std::string, bool> medians;
};

}  // namespace

BENCHMARK(analyze_block)->Arg(2)->Arg(16)->Unit(benchmark::kMicrosecond);
BENCHMARK(transform_only)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    wxInitializer toolkit;
    benchmark::Initialize(&argc, argv);
    ratio_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double transform = reporter.times["transform_only"];
    for (const char* name : {"analyze_block/2", "analyze_block/16"}) {
        const double ours = reporter.times[name];
        if (transform <= 0.0 || ours <= 0.0) continue;
        std::printf("%s: %.2f x fft_float (goal: at most 3), %.2f %% of a 44.1 kHz block period\n", name,
                    ours / transform, 100.0 * ours / block_period_us);
    }
    benchmark::Shutdown();
    return 0;
}
