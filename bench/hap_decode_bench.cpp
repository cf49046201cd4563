// The HAP decode thread's work against the ffmpeg command on the same movie:
// a 1920x1080 Hap Q movie of five seconds stored in 8 snappy chunks per
// frame, made with the command at start. Ours reads every packet and unpacks
// its texture with HapDecode, the chunks on the decode pool (its default
// worker count); the command runs as `ffmpeg -benchmark -threads 2 -i
// <movie> -f null -` (its process start included). Goal: our time per frame
// at most 0.5 x the command's.
//
// Run: build/bench/kvn_bench_hap_decode --benchmark_repetitions=3
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "kvn_bench_fps_ratio_reporter.h"
#include "kvn_bench_run_quietly.h"
#include "media/hap/kvn_hap_decode_pool.h"
#include "media/hap/kvn_hap_frame.h"

extern "C" {
#include <libavcodec/packet.h>
#include <libavformat/avformat.h>
}

namespace {

namespace fs = std::filesystem;

fs::path hapb_folder;
std::string hapb_movie;

void hapb_make_movie() {
    hapb_folder = fs::temp_directory_path() / ("kvn_hap_bench_" + std::to_string(getpid()));
    fs::create_directories(hapb_folder);
    hapb_movie = (hapb_folder / "hapq1080.mov").string();
    kvn_bench_run_quietly({"ffmpeg", "-nostdin", "-y", "-f", "lavfi", "-i",
                           "testsrc2=size=1920x1080:rate=25:duration=5", "-c:v", "hap", "-format", "hap_q", "-chunks",
                           "8", "-compressor", "snappy", hapb_movie});
}

// Reads and unpacks every frame of the movie; answers the frame count.
int hapb_decode_all(kvn_hap_decode_pool& pool, std::vector<std::uint8_t>& scratch) {
    AVFormatContext* context = nullptr;
    if (avformat_open_input(&context, hapb_movie.c_str(), nullptr, nullptr) != 0) return 0;
    avformat_find_stream_info(context, nullptr);
    AVPacket* packet = av_packet_alloc();
    int frames = 0;
    while (av_read_frame(context, packet) >= 0) {
        std::size_t used = 0;
        unsigned int format = 0;
        if (HapDecode(packet->data, static_cast<std::uint32_t>(packet->size), 0,
                      &kvn_hap_decode_pool::hap_decode_chunks_in_pool, &pool, scratch.data(), scratch.size(), &used,
                      &format) == hap_result_ok)
            ++frames;
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&context);
    return frames;
}

void bm_hap_decode(benchmark::State& state) {
    const int workers = std::max(1, static_cast<int>(std::thread::hardware_concurrency()) - 1);
    kvn_hap_decode_pool pool([workers] { return workers; });
    std::vector<std::uint8_t> scratch(1920 * 1080);
    std::int64_t frames = 0;
    for (auto _ : state) {
        const int decoded = hapb_decode_all(pool, scratch);
        if (decoded == 0) {
            state.SkipWithError("no frame of the movie decodes");
            return;
        }
        frames += decoded;
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

void bm_command_decode(benchmark::State& state) {
    std::int64_t frames = 0;
    for (auto _ : state) {
        kvn_bench_run_quietly(
            {"ffmpeg", "-nostdin", "-benchmark", "-threads", "2", "-i", hapb_movie, "-f", "null", "-"});
        frames += 125;
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(bm_hap_decode)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(bm_command_decode)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    hapb_make_movie();
    kvn_bench_fps_ratio_reporter reporter("bm_hap_decode", "bm_command_decode");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double ours = reporter.ours_fps();
    const double command = reporter.reference_fps();
    if (ours > 0 && command > 0)
        std::printf(
            "decode thread %.1f fps, ffmpeg command %.1f fps, time ratio %.3f (goal <= 0.5), %u logical "
            "processors\n",
            ours, command, command / ours, std::thread::hardware_concurrency());
    fs::remove_all(hapb_folder);
    return 0;
}
