// A picture folder's frames brought to textures against the ffmpeg command
// reading the same pictures: 200 PNG pictures of 1920 x 1080 drawn by the
// command at start. The media decodes every frame the way drawing does
// (loadFrameIntoTexture: prepare_frame into the frame store, then the
// pooled upload into the clip's texture) and empties it again, so the
// frame store stays small; the command runs as
// `ffmpeg -threads 1 -i a_%04d.png -f null -` (its process start
// included). Both frame rates and their ratio are printed at the end.
// Goal: the media takes at most 2 x the command's time.
//
// Run (under Xvfb): build/bench/kvn_bench_picture_sequence --benchmark_repetitions=3
#include <GL/glew.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "foundation/config/kvn_config.h"
#include "foundation/system/kvn_heapmanager.h"
#include "kvn_bench_fps_ratio_reporter.h"
#include "kvn_bench_gl_rig.h"
#include "kvn_bench_home.h"
#include "kvn_bench_run_quietly.h"
#include "media/cache/kvn_cachedmediaframe.h"
#include "media/cache/kvn_cachedpicturefolder.h"
#include "media/textures/kvn_texture_pool.h"
#include "media/textures/kvn_texture_pool_store.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int sequence_pictures = 200;
fs::path sequence_folder;

void make_pictures() {
    sequence_folder = fs::temp_directory_path() / ("kvn_picture_sequence_bench_" + std::to_string(getpid()));
    fs::create_directories(sequence_folder);
    kvn_bench_run_quietly({"ffmpeg", "-nostdin", "-y", "-f", "lavfi", "-i",
                           "testsrc2=size=1920x1080:rate=25:duration=8", "-frames:v", std::to_string(sequence_pictures),
                           (sequence_folder / "a_%04d.png").string()});
}

void bm_media_frames(benchmark::State& state) {
    // The settings of the run's throw-away home.
    kvn_config config{kvn_config::user_file_path()};
    kvn_cachedpicturefolder media(config, {});
    if (!media.openVerifyInit(wxString::FromUTF8((sequence_folder / "a_0001.png").string())) ||
        media.get_frame_count() != sequence_pictures) {
        state.SkipWithError("the media does not open the sequence");
        return;
    }
    std::int64_t frames = 0;
    for (auto _ : state) {
        for (unsigned frame = 0; frame < media.get_frame_count(); ++frame) {
            unsigned texture = frame;
            media.loadFrameIntoTexture(texture, {}, 0);
            media.get_cached_frame(frame)->set_data(nullptr, 0, kvn_frame_format::bgra);
            benchmark::DoNotOptimize(texture);
        }
        glFinish();
        frames += media.get_frame_count();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

void bm_command_frames(benchmark::State& state) {
    std::int64_t frames = 0;
    for (auto _ : state) {
        kvn_bench_run_quietly({"ffmpeg", "-nostdin", "-threads", "1", "-i", (sequence_folder / "a_%04d.png").string(),
                               "-f", "null", "-"});
        frames += sequence_pictures;
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(bm_media_frames)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(bm_command_frames)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    const throwaway_home home("kvn_bench_picture_sequence");
    if (!start_bench_toolkit(argc, argv, "kvn_bench_picture_sequence")) return 1;
    bench_gl_window window;
    if (!window.open("picture sequence bench")) {
        std::fprintf(stderr, "kvn_bench_picture_sequence: no GL 3.2 compatibility context\n");
        return 1;
    }
    // The pool the media cache would own, registered for the run.
    kvn_texture_pool_store pool;
    const kvn_texture_pool_registration pool_registration(pool);
    create_shared_textures();
    // The heap cache lives as long as the program's engine keeps it, so
    // frame blocks are reused as they are there.
    kvn_heapmanager_acquire();
    make_pictures();
    kvn_bench_fps_ratio_reporter reporter("bm_media_frames", "bm_command_frames");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double media_fps = reporter.ours_fps();
    const double command_fps = reporter.reference_fps();
    if (media_fps > 0 && command_fps > 0)
        std::printf("media %.1f fps, ffmpeg command %.1f fps, time ratio %.3f (goal <= 2), %u logical processors\n",
                    media_fps, command_fps, command_fps / media_fps, std::thread::hardware_concurrency());
    kvn_heapmanager_release();
    clear_texture_pool();
    release_texture_pool_framebuffer();
    window.close();
    fs::remove_all(sequence_folder);
    return 0;
}
