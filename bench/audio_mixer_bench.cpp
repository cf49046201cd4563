// The audio callback's mixing: process over 8 output channels with 1, 8
// and 32 stereo sources, against a plain float multiply-add loop over the
// same number of samples in the same run. The mixer's figure should stay
// within 2.5 times the plain loop's; one callback well inside a tenth of
// a 1024-frame block at 44.1 kHz (2.3 ms).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "audio/kvn_audiomixer.h"
#include "audio/kvn_audiomixer_source.h"
#include "startup/kvn_startup_flag.h"

namespace {

constexpr std::size_t frames = 1024;
constexpr std::size_t channels = 8;

void mixer_process(benchmark::State& state) {
    end_startup();
    const auto source_count = static_cast<std::size_t>(state.range(0));
    auto mixer = std::make_shared<kvn_audiomixer>();
    mixer->rebuild_mix_channels(true, channels, 0, 44100.0, 0.0, 0.5);
    std::vector<kvn_audiosource_ref> sources;
    std::vector<std::int16_t> block(frames * 2, 1000);
    std::vector<std::vector<std::int16_t>> outputs(channels, std::vector<std::int16_t>(frames));
    std::vector<std::int16_t*> pointers;
    for (auto& out : outputs) pointers.push_back(out.data());
    for (std::size_t i = 0; i < source_count; ++i)
        sources.emplace_back(new kvn_audiomixer_source(mixer, 44100, 2, false));
    for (auto _ : state) {
        state.PauseTiming();
        for (std::size_t i = 0; i < source_count; ++i) {
            auto* s = static_cast<kvn_audiomixer_source*>(sources[i].get());
            const std::vector<int> routing{static_cast<int>(i % 2), static_cast<int>((i + 1) % 2), 0, 1, 0, 1, 0, 1};
            mixer->push(*s, 1.0, 2, routing, static_cast<std::int32_t>(block.size() * 2), block.data(), 0.8);
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(mixer->process(nullptr, pointers.data(), frames));
    }
    mixer->rebuild_mix_channels(false, 0, 0, 44100.0, 0.0, 0.5);
}

void plain_multiply_add(benchmark::State& state) {
    const auto source_count = static_cast<std::size_t>(state.range(0));
    std::vector<float> in(frames, 1000.0f);
    std::vector<float> out(frames * channels);
    for (auto _ : state) {
        for (std::size_t c = 0; c < channels; ++c)
            for (std::size_t s = 0; s < source_count; ++s)
                for (std::size_t k = 0; k < frames; ++k) out[c * frames + k] += 0.8f * in[k];
        benchmark::DoNotOptimize(out.data());
    }
}

}  // namespace

BENCHMARK(mixer_process)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);
BENCHMARK(plain_multiply_add)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
