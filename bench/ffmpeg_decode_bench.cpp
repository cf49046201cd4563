// Decoding speed of the FFmpeg decoding core against the ffmpeg command on
// the same movie: a 1920x1080 H.264 4:2:0 movie of ten seconds without
// sound, made with the command at start. The core decodes every frame the
// way the movie unpacker does (decode_next_video, take_decoded_frame, its
// own decoder thread rule: two threads below 3840x2160); the command runs
// as `ffmpeg -benchmark -threads 2 -i <movie> -f null -` (its process start
// included). Both frame rates and their ratio are printed at the end,
// together with the per-frame cost of copy_frame_bgra and
// copy_yuv420_planes. Goal: the core at >= 0.95 x the command's rate.
//
// Run: build/bench/kvn_bench_ffmpeg_decode --benchmark_repetitions=3
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "kvn_bench_fps_ratio_reporter.h"
#include "kvn_bench_run_quietly.h"
#include "media/ffmpeg/kvn_ffmpeg_decoder_core.h"

extern "C" {
#include <libavutil/frame.h>
}

extern char** environ;

namespace {

namespace fs = std::filesystem;

fs::path bench_folder;
std::string bench_movie;

void make_movie() {
    bench_folder = fs::temp_directory_path() / ("kvn_ffmpeg_bench_" + std::to_string(getpid()));
    fs::create_directories(bench_folder);
    bench_movie = (bench_folder / "movie1080.mp4").string();
    kvn_bench_run_quietly({"ffmpeg", "-nostdin", "-y", "-f", "lavfi", "-i",
                           "testsrc2=size=1920x1080:rate=25:duration=10", "-c:v", "libx264", "-preset", "veryfast",
                           "-pix_fmt", "yuv420p", "-an", bench_movie});
}

int decode_all(kvn_ffmpeg_decoder_core& core) {
    int frames = 0;
    while (core.decode_next_video() == kvn_ffmpeg_code::ok) {
        AVFrame* frame = nullptr;
        core.take_decoded_frame(&frame);
        av_frame_free(&frame);
        ++frames;
    }
    return frames;
}

void bm_core_decode(benchmark::State& state) {
    std::int64_t frames = 0;
    for (auto _ : state) {
        kvn_ffmpeg_decoder_core core(bench_movie);
        if (core.open() != kvn_ffmpeg_code::ok) {
            state.SkipWithError("the core does not open the movie");
            return;
        }
        frames += decode_all(core);
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

void bm_command_decode(benchmark::State& state) {
    kvn_ffmpeg_decoder_core probe(bench_movie);
    probe.open();
    const int movie_frames = decode_all(probe);
    std::int64_t frames = 0;
    for (auto _ : state) {
        kvn_bench_run_quietly(
            {"ffmpeg", "-nostdin", "-benchmark", "-threads", "2", "-i", bench_movie, "-f", "null", "-"});
        frames += movie_frames;
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

// One decoded 4:2:0 frame for the copy benchmarks.
struct decoded_frame {
    kvn_ffmpeg_decoder_core core{bench_movie};
    AVFrame* frame = nullptr;
    decoded_frame() {
        core.open();
        core.decode_next_video();
        core.take_decoded_frame(&frame);
    }
    ~decoded_frame() { av_frame_free(&frame); }
};

void bm_copy_frame_bgra(benchmark::State& state) {
    decoded_frame decoded;
    std::vector<std::uint8_t> destination(static_cast<std::size_t>(decoded.core.video_width()) *
                                          static_cast<std::size_t>(decoded.core.video_height()) * 4);
    for (auto _ : state) {
        decoded.core.copy_frame_bgra(decoded.frame, destination.data());
        benchmark::DoNotOptimize(destination.data());
    }
}

void bm_copy_yuv420_planes(benchmark::State& state) {
    decoded_frame decoded;
    const int width = decoded.core.video_width();
    const int height = decoded.core.video_height();
    const std::size_t luma = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<std::uint8_t> planes(luma + luma / 2);
    for (auto _ : state) {
        copy_yuv420_planes(decoded.frame, width, height, planes.data(), planes.data() + luma,
                           planes.data() + luma + luma / 4);
        benchmark::DoNotOptimize(planes.data());
    }
}

}  // namespace

BENCHMARK(bm_core_decode)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(bm_command_decode)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(bm_copy_frame_bgra)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(bm_copy_yuv420_planes)->UseRealTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    make_movie();
    kvn_bench_fps_ratio_reporter reporter("bm_core_decode", "bm_command_decode");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double core_fps = reporter.ours_fps();
    const double command_fps = reporter.reference_fps();
    if (core_fps > 0 && command_fps > 0)
        std::printf("core %.1f fps, ffmpeg command %.1f fps, ratio %.3f (goal >= 0.95), %u logical processors\n",
                    core_fps, command_fps, core_fps / command_fps, std::thread::hardware_concurrency());
    fs::remove_all(bench_folder);
    return 0;
}
