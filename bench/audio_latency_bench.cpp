// The latency of clip sound: from a decoder's first push into a new source
// to its first audible sample in a capture of the output channel, on a JACK
// dummy server of the benchmark's own (no sound card). The source pushes
// 1024-frame blocks in real time, as a movie decoder does, with the tempo
// changer (the default) and without it. Against the output's own figure:
// the preloaded silence (latency x preload_samples_factor x rate, taken up
// to whole 2048-sample blocks) plus the stream's output latency (goal: at
// most that sum).
//
// The capture (kvn_jack_capture) is a JACK client connected to the output's
// first port; the time of a captured sample is JACK's time of its frame in
// the period that carried it, on the clock of jack_get_time.
#include <benchmark/benchmark.h>
#include <jack/jack.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/kvn_audiomanager.h"
#include "audio/kvn_jack_capture.h"
#include "audio/kvn_jack_dummy_server.h"
#include "foundation/config/kvn_config.h"
#include "kvn_bench_home.h"
#include "startup/kvn_startup_flag.h"

namespace {

using namespace std::chrono_literals;

constexpr int latency_block_frames = 1024;
constexpr double latency_rate = 44100.0;
constexpr int latency_silence_block = 2048;
constexpr auto latency_give_up = 2s;

// The silence a new source's first samples wait behind, in milliseconds.
double preloaded_silence_ms(double latency, double factor, double rate) {
    const auto wanted = static_cast<std::int32_t>(latency * factor * rate);
    if (wanted <= 0) return 0.0;
    const int blocks = (wanted - 1) / latency_silence_block + 1;
    return 1000.0 * blocks * latency_silence_block / rate;
}

// One new source per iteration pushing a 1 kHz tone on channel 0 in real
// time until the capture hears it.
void push_to_first_sample(benchmark::State& state) {
    const bool time_scaled = state.range(0) != 0;
    throwaway_home home("kvn_bench_audio_latency");
    kvn_jack_dummy_server server("kvn_bench_audio_latency_" + std::to_string(state.range(0)));
    if (!home.ok() || !server.ready()) {
        state.SkipWithError("jackd's dummy server did not start");
        return;
    }
    kvn_config config{kvn_config::user_file_path()};
    config.set_bool("/audiomanager/out/", "open_audio", true);
    config.set_bool("/audiomanager/clips/", "use_audio_time_scale", time_scaled);
    end_startup();
    kvn_audiomanager manager{config};
    manager.start();
    kvn_jack_capture capture("kvn_bench_capture");
    if (!manager.is_open() || !capture.ok() || !capture.connect_first_output()) {
        state.SkipWithError("no stream on the JACK server, or no capture of its first port");
        return;
    }
    const double stream_latency = manager.stream_latency(0);
    const double factor = config.get(kvn_settings::audiomanager_out_preload_samples_factor);
    const double expected_ms =
        preloaded_silence_ms(stream_latency, factor, manager.stream_samplerate()) + 1000.0 * stream_latency;

    std::vector<std::int16_t> block(latency_block_frames * 2);
    for (int k = 0; k < latency_block_frames; ++k) {
        const auto v = static_cast<std::int16_t>(16000.0 * std::sin(2.0 * M_PI * 1000.0 * k / latency_rate));
        block[2 * k] = v;
        block[2 * k + 1] = v;
    }
    std::vector<int> mapping(manager.channel_count(), -1);
    mapping[0] = 0;
    const auto block_time =
        std::chrono::microseconds(static_cast<std::int64_t>(1e6 * latency_block_frames / latency_rate));
    std::vector<double> latencies;
    for (auto _ : state) {
        kvn_audiosource_ref source = manager.make_source(static_cast<int>(latency_rate), 2);
        capture.arm();
        const auto start = std::chrono::steady_clock::now();
        const auto pushed_at = static_cast<std::int64_t>(jack_get_time());
        auto next = start;
        while (capture.first_sound_time() < 0 && std::chrono::steady_clock::now() - start < latency_give_up) {
            source->push(1.0, 2, mapping, static_cast<std::int32_t>(block.size() * 2), block.data(), 1.0);
            std::this_thread::sleep_until(next += block_time);
        }
        const std::int64_t heard = capture.first_sound_time();
        manager.flag_source(source.get());
        source.reset();
        if (heard < 0) {
            state.SkipWithError("the capture heard nothing within 2 s");
            break;
        }
        const double ms = static_cast<double>(heard - pushed_at) / 1000.0;
        latencies.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
        // The old source fades out; its entries are freed away from the
        // callback when the first channel's level is set, as every frame does.
        std::this_thread::sleep_for(100ms);
        manager.set_channel_level(0, 1.0f);
    }
    if (!latencies.empty()) {
        std::sort(latencies.begin(), latencies.end());
        state.counters["median_ms"] = latencies[latencies.size() / 2];
        state.counters["worst_ms"] = latencies.back();
    }
    state.counters["expected_ms"] = expected_ms;
    state.counters["stream_latency_ms"] = 1000.0 * stream_latency;
    manager.stop();
}

}  // namespace

BENCHMARK(push_to_first_sample)
    ->ArgName("time_scaled")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
