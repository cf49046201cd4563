// A live camera at 1920 x 1080 YUYV (a fake device, YUV samples allowed),
// two ratios in one run:
// - the streaming thread's work per frame (the sample grabber hands the
//   sample to the live media, which copies it into its ring's mapped
//   buffer) against a memcpy of the same bytes; goal at most 1.5 x;
// - the GUI thread's time to draw the live clip's frame (the ring takes the
//   committed frame into its texture, glFinish) against a plain upload of
//   the same bytes from a pixel-unpack buffer into a texture; goal at most
//   1.2 x. No frame waits on the GUI thread: the ring drops none.
// Run under Xvfb with LIBGL_ALWAYS_SOFTWARE=1 (--benchmark_repetitions=5
// for steadier medians).
#include <GL/glew.h>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "foundation/config/kvn_config.h"
#include "kvn_bench_gl_rig.h"
#include "kvn_bench_home.h"
#include "media/live/kvn_livecapture.h"
#include "media/textures/kvn_ringstreamtexture.h"
#include "media/textures/kvn_texture_pool.h"
#include "media/textures/kvn_texture_pool_store.h"
#include "platform/capture/kvn_dshow_sample_grabber.h"
#include "platform/capture/kvn_dshow_video_types.h"

namespace {

constexpr int live_bench_width = 1920;
constexpr int live_bench_height = 1080;
constexpr std::size_t live_bench_bytes = std::size_t{live_bench_width} * live_bench_height * 2;

struct live_bench_rig {
    std::vector<std::uint8_t> frame = std::vector<std::uint8_t>(live_bench_bytes);
    std::vector<std::uint8_t> copy = std::vector<std::uint8_t>(live_bench_bytes);
    kvn_livecapture* media = nullptr;
    kvn_dshow::sample_grabber_filter grabber;
    // The plain upload's buffer and texture (a row of 4-byte texels holds
    // two pixels, as in the ring).
    GLuint buffer = 0;
    GLuint texture = 0;
    // The hand-written pair of mapped pixel-unpack buffers: one is written
    // while the other's frame goes into the texture.
    GLuint pair[2] = {0, 0};
    int pair_write = 0;
    void* pair_mapped = nullptr;
    int key = 0;
};

live_bench_rig* live_bench = nullptr;

void deliver_frame(live_bench_rig& rig) {
    rig.grabber.receive(*rig.grabber.EnumPins()[0], rig.frame.data(), rig.frame.size(), rig.key++);
}

void draw_live_frame(live_bench_rig& rig) {
    unsigned texture = 0;
    rig.media->loadFrameIntoTexture(texture, {}, 0);
}

void BM_LiveStreamingThread(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        draw_live_frame(*live_bench);  // frees the ring's write buffer
        glFinish();
        state.ResumeTiming();
        deliver_frame(*live_bench);
    }
}

void BM_MemcpyOfTheFrame(benchmark::State& state) {
    for (auto _ : state) {
        std::memcpy(live_bench->copy.data(), live_bench->frame.data(), live_bench_bytes);
        benchmark::ClobberMemory();
    }
}

// What the ring does around the copy, by hand: the written buffer is
// unmapped and uploaded into the texture, the other one mapped for writing.
void flip_plain_pair(live_bench_rig& rig) {
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, rig.pair[rig.pair_write]);
    if (rig.pair_mapped) {
        glFlushMappedBufferRange(GL_PIXEL_UNPACK_BUFFER, 0, static_cast<GLsizeiptr>(live_bench_bytes));
        glUnmapBuffer(GL_PIXEL_UNPACK_BUFFER);
        glBindTexture(GL_TEXTURE_2D, rig.texture);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, live_bench_width / 2, live_bench_height, GL_BGRA,
                        GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    }
    rig.pair_write = 1 - rig.pair_write;
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, rig.pair[rig.pair_write]);
    rig.pair_mapped = glMapBufferRange(GL_PIXEL_UNPACK_BUFFER, 0, static_cast<GLsizeiptr>(live_bench_bytes),
                                       GL_MAP_WRITE_BIT | GL_MAP_FLUSH_EXPLICIT_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glFinish();
}

void BM_MemcpyIntoPlainMappedBuffer(benchmark::State& state) {
    live_bench_rig& rig = *live_bench;
    for (auto _ : state) {
        state.PauseTiming();
        flip_plain_pair(rig);
        state.ResumeTiming();
        if (rig.pair_mapped) std::memcpy(rig.pair_mapped, rig.frame.data(), live_bench_bytes);
        benchmark::ClobberMemory();
    }
}

void BM_LiveDrawOnGuiThread(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        deliver_frame(*live_bench);
        state.ResumeTiming();
        draw_live_frame(*live_bench);
        glFinish();
    }
}

void BM_PlainPboUpload(benchmark::State& state) {
    live_bench_rig& rig = *live_bench;
    for (auto _ : state) {
        state.PauseTiming();
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, rig.buffer);
        if (void* mapped = glMapBuffer(GL_PIXEL_UNPACK_BUFFER, GL_WRITE_ONLY)) {
            std::memcpy(mapped, rig.frame.data(), live_bench_bytes);
            glUnmapBuffer(GL_PIXEL_UNPACK_BUFFER);
        }
        state.ResumeTiming();
        glBindTexture(GL_TEXTURE_2D, rig.texture);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, live_bench_width / 2, live_bench_height, GL_BGRA,
                        GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        glFinish();
    }
}

BENCHMARK(BM_LiveStreamingThread)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyOfTheFrame)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyIntoPlainMappedBuffer)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LiveDrawOnGuiThread)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainPboUpload)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The time per frame of every run, by benchmark (medians taken after).
class live_bench_reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred || !run.aggregate_name.empty()) continue;
            times[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, std::vector<double>> times;
};

}  // namespace

int main(int argc, char** argv) {
    throwaway_home home("kvn_live_capture_bench");
    if (!home.ok()) return 2;
    if (!start_bench_toolkit(argc, argv, "live_capture_bench")) return 2;
    bench_gl_window window;
    if (!window.open("live capture bench")) {
        std::fprintf(stderr, "live_capture_bench: no GL context\n");
        return 2;
    }
    int status = 2;
    {
        kvn_texture_pool_store pool;
        kvn_texture_pool_registration registration{pool};
        create_shared_textures();
        live_bench_rig rig;
        for (std::size_t i = 0; i < rig.frame.size(); ++i) rig.frame[i] = static_cast<std::uint8_t>(i * 7);
        const std::string file = std::string(std::getenv("HOME")) + "/bench_frames.yuyv";
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(rig.frame.data()), static_cast<std::streamsize>(rig.frame.size()));
        const std::string device = "Bench Cam,1920,1080,30,YUYV," + file;
        setenv("KVN_V4L2_FAKE", device.c_str(), 1);
        kvn_config config{kvn_config::user_file_path()};
        config.set_bool("/media/live", "allow_yuv", true);
        auto media = std::make_unique<kvn_livecapture>(config);
        if (!media->openVerifyInit("Bench Cam")) {
            std::fprintf(stderr, "live_capture_bench: the fake camera did not open: %s\n",
                         media->error_text.utf8_string().c_str());
            return 2;
        }
        rig.media = media.get();
        rig.grabber.SetCallback(media.get(), 0);
        const kvn_dshow::AM_MEDIA_TYPE type =
            kvn_dshow::video_type({kvn_fourcc_yuyv, live_bench_width, live_bench_height, 30});
        rig.grabber.SetMediaType(type);
        rig.grabber.on_connected(*rig.grabber.EnumPins()[0], type);
        glGenBuffers(1, &rig.buffer);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, rig.buffer);
        glBufferData(GL_PIXEL_UNPACK_BUFFER, static_cast<GLsizeiptr>(live_bench_bytes), nullptr, GL_STREAM_DRAW);
        glGenBuffers(2, rig.pair);
        for (GLuint buffer : rig.pair) {
            glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffer);
            glBufferData(GL_PIXEL_UNPACK_BUFFER, static_cast<GLsizeiptr>(live_bench_bytes), nullptr, GL_STREAM_DRAW);
        }
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        rig.texture = make_bench_texture(live_bench_width / 2, live_bench_height, nullptr);
        live_bench = &rig;
        std::printf("renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
        live_bench_reporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();
        const int dropped = media->get_ring()->get_discarded_count();
        live_bench = nullptr;
        auto median = [&](const char* name) {
            auto found = reporter.times.find(name);
            return found == reporter.times.end() || found->second.empty() ? 0.0 : bench_median(found->second);
        };
        const double streaming = median("BM_LiveStreamingThread") / median("BM_MemcpyOfTheFrame");
        const double plain_copy = median("BM_LiveStreamingThread") / median("BM_MemcpyIntoPlainMappedBuffer");
        const double drawing = median("BM_LiveDrawOnGuiThread") / median("BM_PlainPboUpload");
        std::printf("streaming thread per frame: %.3f ms; memcpy: %.3f ms; ratio %.2f (goal at most 1.5)\n",
                    median("BM_LiveStreamingThread") / 1000.0, median("BM_MemcpyOfTheFrame") / 1000.0, streaming);
        std::printf(
            "the same against a memcpy into a plain mapped pixel-unpack buffer (%.3f ms, after the same "
            "upload): ratio %.2f\n",
            median("BM_MemcpyIntoPlainMappedBuffer") / 1000.0, plain_copy);
        std::printf("GUI thread draw per frame: %.3f ms; plain PBO upload: %.3f ms; ratio %.2f (goal at most 1.2)\n",
                    median("BM_LiveDrawOnGuiThread") / 1000.0, median("BM_PlainPboUpload") / 1000.0, drawing);
        std::printf("frames dropped by the ring: %d\n", dropped);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, rig.pair[rig.pair_write]);
        if (rig.pair_mapped) glUnmapBuffer(GL_PIXEL_UNPACK_BUFFER);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        glDeleteBuffers(2, rig.pair);
        glDeleteBuffers(1, &rig.buffer);
        glDeleteTextures(1, &rig.texture);
        media.reset();
        status = streaming <= 1.5 && drawing <= 1.2 && dropped == 0 ? 0 : 1;
    }
    window.close();
    wxEntryCleanup();
    return status;
}
