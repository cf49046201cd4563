// Frame cache files of a 200-frame 1920 x 1080 sequence. First, every frame
// brought to a texture from the loaded files (the way drawing does it:
// loadFrameIntoTexture uploads the packed frame) against the same frames
// decoded from their PNG pictures and uploaded. Goal: at least 5 x the
// pictures' frame rate. Second, kvn_readcache of the four chunk files
// (mapped, chain walked) and every frame unpacked from the mapping, against reading the same warm files through
// a plain memory mapping that touches every byte (what
// `fio --rw=read --bs=1M --ioengine=mmap` measures). The files are packed
// once at start by the compression thread's own chunk work from pictures
// ffmpeg draws. Goal: at least 0.5 x the plain reading's frame rate.
// Both pairs' rates and ratios are printed at the end.
//
// Run: build/bench/kvn_bench_frame_cache_read --benchmark_repetitions=3
#include <GL/glew.h>

#include <benchmark/benchmark.h>
#include <sys/mman.h>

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
#include "media/cache/kvn_cache_files.h"
#include "media/cache/kvn_cachedmediaframe.h"
#include "media/cache/kvn_cachedpicturefolder.h"
#include "media/cache/kvn_medialoader.h"
#include "media/compression/kvn_compressthread.h"
#include "media/textures/kvn_texture_pool.h"
#include "media/textures/kvn_texture_pool_store.h"
#include "platform/kvn_file_mapping.h"
#include "platform/kvn_mapped_view.h"

namespace {

namespace fs = std::filesystem;

constexpr int cache_bench_pictures = 200;
fs::path cache_bench_folder;
kvn_cache_files cache_bench_files;
std::unique_ptr<kvn_cachedpicturefolder> cache_bench_media;
// The same pictures opened without frame cache files.
std::unique_ptr<kvn_cachedpicturefolder> picture_bench_media;

bool cache_bench_prepare(kvn_config& config) {
    cache_bench_folder = fs::temp_directory_path() / ("kvn_frame_cache_bench_" + std::to_string(getpid()));
    fs::create_directories(cache_bench_folder);
    kvn_bench_run_quietly({"ffmpeg", "-nostdin", "-y", "-f", "lavfi", "-i",
                           "testsrc2=size=1920x1080:rate=25:duration=8", "-frames:v",
                           std::to_string(cache_bench_pictures), (cache_bench_folder / "a_%04d.png").string()});
    cache_bench_media = std::make_unique<kvn_cachedpicturefolder>(config, kvn_compression_settings_question{});
    cache_bench_media->attach_cache_files(&cache_bench_files);
    if (!cache_bench_media->openVerifyInit(wxString::FromUTF8((cache_bench_folder / "a_0001.png").string())))
        return false;
    kvn_compressthread_links links;
    links.files = &cache_bench_files;
    kvn_compressthread packer(std::move(links));
    for (int first = 0; first < cache_bench_pictures; first += 50) packer.work_chunk(*cache_bench_media, first);
    cache_bench_files.registry.delete_all_cache_files();
    cache_bench_files.loaded_chunks.clear_all();
    picture_bench_media = std::make_unique<kvn_cachedpicturefolder>(config, kvn_compression_settings_question{});
    return picture_bench_media->openVerifyInit(wxString::FromUTF8((cache_bench_folder / "a_0001.png").string())) &&
           picture_bench_media->get_frame_count() == cache_bench_pictures;
}

// Every frame of the media to a texture and the upload finished.
void frames_to_textures(kvn_cachedpicturefolder& media, bool empty_after) {
    for (unsigned frame = 0; frame < media.get_frame_count(); ++frame) {
        unsigned texture = frame;
        media.loadFrameIntoTexture(texture, {}, 0);
        if (empty_after) media.get_cached_frame(frame)->set_data(nullptr, 0, kvn_frame_format::bgra);
        benchmark::DoNotOptimize(texture);
    }
    glFinish();
}

void bm_textures_from_cache(benchmark::State& state) {
    kvn_cachedpicturefolder& media = *cache_bench_media;
    for (int first = 0; first < cache_bench_pictures; first += 50) {
        if (!kvn_readcache(media, first, cache_bench_files)) state.SkipWithError("a chunk did not load");
    }
    std::int64_t frames = 0;
    for (auto _ : state) {
        frames_to_textures(media, false);
        frames += media.get_frame_count();
    }
    cache_bench_files.registry.delete_all_cache_files();
    cache_bench_files.loaded_chunks.clear_all();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

void bm_textures_from_pictures(benchmark::State& state) {
    std::int64_t frames = 0;
    for (auto _ : state) {
        // Each frame decoded from its picture, uploaded and emptied again.
        frames_to_textures(*picture_bench_media, true);
        frames += picture_bench_media->get_frame_count();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

void bm_cache_read(benchmark::State& state) {
    kvn_cachedpicturefolder& media = *cache_bench_media;
    std::vector<char> frame(static_cast<std::size_t>(media.get_frame_size()));
    std::int64_t frames = 0;
    for (auto _ : state) {
        for (int first = 0; first < cache_bench_pictures; first += 50) {
            if (!kvn_readcache(media, first, cache_bench_files)) state.SkipWithError("a chunk did not load");
        }
        for (unsigned i = 0; i < media.get_frame_count(); ++i)
            media.get_cached_frame(i)->decompress_into(frame.data(), frame.size());
        frames += media.get_frame_count();
        cache_bench_files.registry.delete_all_cache_files();
        cache_bench_files.loaded_chunks.clear_all();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

void bm_plain_mapped_read(benchmark::State& state) {
    std::int64_t frames = 0;
    unsigned long sum = 0;
    for (auto _ : state) {
        for (int first = 0; first < cache_bench_pictures; first += 50) {
            const std::string path = cache_chunk_file_name(*cache_bench_media, first).GetFullPath().utf8_string();
            file_mapping mapping;
            mapped_view view;
            if (!mapping.open(path, 0, 1) || !mapping.map_view(view, 0, mapping.get_file_size())) continue;
            const auto* bytes = static_cast<const unsigned char*>(view.get_base());
            for (std::uint64_t at = 0; at < view.get_length(); at += 64) sum += bytes[at];
        }
        frames += cache_bench_pictures;
    }
    benchmark::DoNotOptimize(sum);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

// Also remembers the frame rates of the texture pair.
class two_pair_reporter : public kvn_bench_fps_ratio_reporter {
public:
    two_pair_reporter()
        : kvn_bench_fps_ratio_reporter("bm_cache_read", "bm_plain_mapped_read"),
          textures("bm_textures_from_cache", "bm_textures_from_pictures") {}
    void ReportRuns(const std::vector<Run>& runs) override {
        textures.record(runs);
        kvn_bench_fps_ratio_reporter::ReportRuns(runs);
    }
    kvn_bench_fps_ratio_reporter textures;
};

}  // namespace

BENCHMARK(bm_textures_from_cache)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(bm_textures_from_pictures)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(bm_cache_read)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(bm_plain_mapped_read)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    const throwaway_home home("kvn_bench_frame_cache_read");
    if (!start_bench_toolkit(argc, argv, "kvn_bench_frame_cache_read")) return 1;
    bench_gl_window window;
    if (!window.open("frame cache read bench")) {
        std::fprintf(stderr, "kvn_bench_frame_cache_read: no GL 3.2 compatibility context\n");
        return 1;
    }
    // The picture folder uploads through the pool the media cache would own.
    kvn_texture_pool_store pool;
    const kvn_texture_pool_registration pool_registration(pool);
    create_shared_textures();
    kvn_heapmanager_acquire();
    // The settings of the run's throw-away home; the media read them.
    kvn_config config{kvn_config::user_file_path()};
    if (!cache_bench_prepare(config)) {
        std::fprintf(stderr, "kvn_bench_frame_cache_read: the sequence does not open\n");
        return 1;
    }
    two_pair_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const kvn_bench_fps_ratio_reporter& textures = reporter.textures;
    if (textures.ours_fps() > 0 && textures.reference_fps() > 0)
        std::printf("textures from cache files %.1f fps, from pictures %.1f fps, ratio %.2f (goal >= 5)\n",
                    textures.ours_fps(), textures.reference_fps(), textures.ours_fps() / textures.reference_fps());
    if (reporter.ours_fps() > 0 && reporter.reference_fps() > 0)
        std::printf("cache read %.1f fps, plain mapped read %.1f fps, ratio %.3f (goal >= 0.5), %u processors\n",
                    reporter.ours_fps(), reporter.reference_fps(), reporter.ours_fps() / reporter.reference_fps(),
                    std::thread::hardware_concurrency());
    cache_bench_media.reset();
    picture_bench_media.reset();
    kvn_heapmanager_release();
    clear_texture_pool();
    release_texture_pool_framebuffer();
    window.close();
    std::error_code ignored;
    fs::remove_all(cache_bench_folder, ignored);
    return 0;
}
