// The GUI thread's frame loop while a clip plays a 1920x1080 H.264 movie
// (25 frames a second, a key frame every 50 frames, made with the ffmpeg
// command at start) through its movie decoder, with twenty seeks spread
// over the run against none. Each run paces 300 frames at 60 a second;
// every frame the GUI thread takes the clip's texture (get_texture, and
// the seek when one is due). Measured: the frame interval (from one frame's
// start to the next: the pace, or longer when taking the texture stalls)
// and the time to take each texture. At the end the worst and mean frame
// intervals with seeks are printed against those without. Goal: the worst
// interval with seeks at most 1.5 x the one without (a seek never stalls
// the frame loop).
//
// Run under Xvfb (the ring texture needs a GL context):
//   xvfb-run -a -s "-screen 0 1920x1080x24 +extension GLX" build-bench/bench/kvn_bench_movie_seek
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "kvn_bench_gl_rig.h"
#include "kvn_bench_run_quietly.h"
#include "media/ffmpeg/kvn_ffmpeg_decoder_core.h"
#include "media/ffmpeg/kvn_mediaclassffmpeg_decoder.h"
#include "media/kvn_audio_output.h"
#include "media/kvn_syncmaster.h"
#include "media/textures/kvn_texture_pool.h"
#include "media/textures/kvn_texture_pool_store.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using seek_clock = std::chrono::steady_clock;

constexpr int seek_bench_frames = 300;
constexpr int seek_bench_seeks = 20;
constexpr double seek_bench_movie_rate = 25.0;
constexpr int seek_bench_movie_frames = 300;  // 12 s
constexpr std::chrono::microseconds seek_bench_period{16667};

fs::path seek_bench_folder;
std::string seek_bench_movie;

struct seek_bench_result {
    double worst_interval_ms = 0;
    double mean_interval_ms = 0;
    double worst_take_ms = 0;
};
seek_bench_result with_seeks;
seek_bench_result without_seeks;

void make_seek_bench_movie() {
    seek_bench_folder = fs::temp_directory_path() / ("kvn_movie_seek_bench_" + std::to_string(getpid()));
    fs::create_directories(seek_bench_folder);
    seek_bench_movie = (seek_bench_folder / "movie1080.mp4").string();
    kvn_bench_run_quietly({"ffmpeg", "-nostdin", "-y", "-f", "lavfi", "-i",
                           "testsrc2=size=1920x1080:rate=25:duration=12", "-c:v", "libx264", "-preset", "veryfast",
                           "-g", "50", "-pix_fmt", "yuv420p", "-an", seek_bench_movie});
}

// A clip playing at speed 1 from where it was last put.
class seek_bench_clip : public kvn_syncmaster {
public:
    double update_audio_level() override { return 0.0; }
    void get_sync_position(double& time_ms, double& jump_ms, double& frame) override {
        frame = current_frame();
        time_ms = frame * 1000.0 / seek_bench_movie_rate;
        jump_ms = -1.0;
    }
    void put(double frame) {
        origin_frame.store(frame);
        origin_ns.store(seek_clock::now().time_since_epoch().count());
    }
    double current_frame() const {
        const double seconds = static_cast<double>(seek_clock::now().time_since_epoch().count() - origin_ns.load()) *
                               seek_clock::period::num / seek_clock::period::den;
        return std::min(origin_frame.load() + seconds * seek_bench_movie_rate, seek_bench_movie_frames - 1.0);
    }

private:
    std::atomic<double> origin_frame{0.0};
    std::atomic<seek_clock::rep> origin_ns{0};
};

// The seek targets: spread over the movie, never near the frame playing.
int seek_bench_target(int seek) { return (seek * 113 + 37) % (seek_bench_movie_frames - 30); }

void bm_frame_loop(benchmark::State& state) {
    const bool seeking = state.range(0) != 0;
    seek_bench_result& result = seeking ? with_seeks : without_seeks;
    std::vector<double> intervals;
    std::vector<double> takes;
    for (auto _ : state) {
        std::shared_ptr<t_decoder> decoder = t_decoder::create(
            std::make_unique<kvn_ffmpeg_decoder_core>(seek_bench_movie), true, kvn_make_null_audio_output());
        if (!decoder) {
            state.SkipWithError("the movie decoder does not open the movie");
            return;
        }
        seek_bench_clip clip;
        clip.put(0.0);
        decoder->set_sync_master(&clip);
        // The first pictures arrive before the measured frames.
        for (int i = 0; i < 200 && !decoder->has_frame(); ++i) {
            decoder->get_texture(0, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        const int seek_every = seek_bench_frames / seek_bench_seeks;
        auto next = seek_clock::now();
        auto previous = next;
        for (int frame = 0; frame < seek_bench_frames; ++frame) {
            const auto start = seek_clock::now();
            if (frame > 0) intervals.push_back(std::chrono::duration<double, std::milli>(start - previous).count());
            previous = start;
            if (seeking && frame % seek_every == seek_every / 2) {
                const int target = seek_bench_target(frame / seek_every);
                clip.put(target);
                decoder->seek(static_cast<std::int64_t>(target * 1000.0 / seek_bench_movie_rate));
            }
            benchmark::DoNotOptimize(decoder->get_texture(static_cast<int>(clip.current_frame()), 0));
            takes.push_back(std::chrono::duration<double, std::milli>(seek_clock::now() - start).count());
            next += seek_bench_period;
            std::this_thread::sleep_until(next);
        }
        decoder->stop();
        decoder.reset();
    }
    result.worst_interval_ms = *std::max_element(intervals.begin(), intervals.end());
    result.mean_interval_ms = std::accumulate(intervals.begin(), intervals.end(), 0.0) / intervals.size();
    result.worst_take_ms = *std::max_element(takes.begin(), takes.end());
    state.counters["worst_interval_ms"] = result.worst_interval_ms;
    state.counters["mean_interval_ms"] = result.mean_interval_ms;
    state.counters["worst_take_ms"] = result.worst_take_ms;
}

}  // namespace

BENCHMARK(bm_frame_loop)->Arg(0)->Arg(1)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (!start_bench_toolkit(argc, argv, "kvn_bench_movie_seek")) return 1;
    bench_gl_window window;
    if (!window.open("movie seek bench")) {
        std::fprintf(stderr, "kvn_bench_movie_seek: no GL 3.2 compatibility context\n");
        return 1;
    }
    // The pool the media cache would own, registered for the run.
    kvn_texture_pool_store pool;
    const kvn_texture_pool_registration pool_registration(pool);
    create_shared_textures();
    make_seek_bench_movie();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (with_seeks.worst_interval_ms > 0 && without_seeks.worst_interval_ms > 0)
        std::printf(
            "frame interval with %d seeks: worst %.1f ms, mean %.2f ms; without: worst %.1f ms, mean %.2f ms; "
            "worst ratio %.2f (goal <= 1.5); worst texture take %.1f ms against %.1f ms\n",
            seek_bench_seeks, with_seeks.worst_interval_ms, with_seeks.mean_interval_ms,
            without_seeks.worst_interval_ms, without_seeks.mean_interval_ms,
            with_seeks.worst_interval_ms / without_seeks.worst_interval_ms, with_seeks.worst_take_ms,
            without_seeks.worst_take_ms);
    clear_texture_pool();
    release_texture_pool_framebuffer();
    window.close();
    fs::remove_all(seek_bench_folder);
    return 0;
}
