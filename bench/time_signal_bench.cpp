// The time signal of a synchronised show with 100 clips, built the way the
// master builds it every frame (kvn_osc_time_signal::write), against a bare
// oscpack stream of the same arguments in the same run (goal: at most
// 1.5 x).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <osc/OscOutboundPacketStream.h>

#include "net/osc/kvn_osc_time_signal.h"

namespace {

// Each benchmark builds the same signal once, outside its timed loop, and then encodes it over and
// over into a buffer it reuses, so the loops time only the encoding. The bare version spells out
// the bundle, its arguments and its four arrays by hand. A change to what the signal's write emits
// has to be repeated there, or the two times no longer compare like with like.
constexpr int synchronised_clips = 100;
// An address takes at most 40 bytes with its padding and each of its three numbers at most 8, so
// 100 clips need up to 6,400 bytes before type tags and header. More clips need a larger buffer,
// as oscpack throws when it runs full.
constexpr std::size_t packet_capacity = 8192;

kvn_osc_time_signal hundred_clip_signal() {
    kvn_osc_time_signal signal;
    signal.next_frame_ms = 123456;
    signal.node_id = "bench-host-1234-5678";
    signal.frame_rate = 30.0f;
    signal.frame_counter = 4242;
    // Clip 0 becomes track 1, layer 1 at position 0.0, and clip 99 becomes track 10, layer 10 at
    // 0.99, so no two addresses are equal.
    for (int i = 0; i < synchronised_clips; ++i)
        signal.clips.push_back(
            {"/kvn/track/" + std::to_string(i / 10 + 1) + "/layer/" + std::to_string(i % 10 + 1) + "/clip/position",
             i / 100.0, 1.0, 0.001});
    return signal;
}

void bm_time_signal_write(benchmark::State& state) {
    const kvn_osc_time_signal signal = hundred_clip_signal();
    std::vector<char> buffer(packet_capacity);
    for (auto _ : state) {
        const kvn_osc_time_signal::written written = signal.write(buffer.data(), buffer.size(), 1000);
        benchmark::DoNotOptimize(written.size);
    }
}

void bm_bare_oscpack_stream(benchmark::State& state) {
    const kvn_osc_time_signal signal = hundred_clip_signal();
    std::vector<char> buffer(packet_capacity);
    for (auto _ : state) {
        // A new stream for each pass starts again at the front of the buffer.
        osc::OutboundPacketStream stream(buffer.data(), buffer.size());
        stream << osc::BeginBundle(1000) << osc::BeginMessage("/kvn/broadcast") << "time_signal"
               << static_cast<osc::int64>(signal.next_frame_ms) << signal.node_id.c_str() << signal.frame_rate
               << static_cast<osc::int64>(signal.frame_counter) << "" << osc::BeginArray;
        // The four arrays run in parallel: entry i of addresses, positions, speeds and steps
        // belongs to the same clip, hence one pass over the clips for each array.
        for (const auto& clip : signal.clips) stream << clip.address.c_str();
        stream << osc::EndArray << osc::BeginArray;
        for (const auto& clip : signal.clips) stream << clip.position;
        stream << osc::EndArray << osc::BeginArray;
        for (const auto& clip : signal.clips) stream << clip.speed;
        stream << osc::EndArray << osc::BeginArray;
        for (const auto& clip : signal.clips) stream << clip.step;
        stream << osc::EndArray << osc::EndMessage << osc::EndBundle;
        benchmark::DoNotOptimize(stream.Size());
    }
}

}  // namespace

BENCHMARK(bm_time_signal_write);
BENCHMARK(bm_bare_oscpack_stream);

BENCHMARK_MAIN();
