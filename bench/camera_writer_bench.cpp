// The master output's camera step at a 1920 x 1080 output and a 1920 x 1080
// camera (the program's writer: scale pass, readback one frame late through
// two pixel-pack buffers, copy under the frame block's lock) against a
// hand-written step in the same run: the same framebuffer blit, a read into
// one of two alternating pixel-pack buffers with the other one mapped, and a
// memcpy of its bytes. Each frame ends with glFinish. Run under Xvfb with
// LIBGL_ALWAYS_SOFTWARE=1. Goal: the writer takes at most 1.25 times the
// hand-written step (medians over repetitions; --benchmark_repetitions=5).
#include <GL/glew.h>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/config.h>
#include <wx/init.h>

#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "kvn_bench_gl_rig.h"
#include "kvn_bench_home.h"
#include "platform/kvn_registry_config.h"
#include "render/kvn_render_services.h"
#include "render/kvn_virtual_camera_writer.h"

namespace {

// Sends one picture through the program's camera writer and through a hand-written GL step, and
// compares the time per frame. main builds a rig with the window, the source texture, the writer
// and the hand-written step's own GL objects, then publishes it through a global pointer for the
// two benchmark functions. The reporter sorts the time of each single run into two lists while
// printing as usual. After the runs main closes the writer, compares the medians of the lists and
// returns the verdict as the exit code.
constexpr int camera_bench_width = 1920;
constexpr int camera_bench_height = 1080;
constexpr std::size_t camera_bench_bytes = std::size_t{camera_bench_width} * camera_bench_height * 4;

// The least a writer needs from its services: the output size and a configuration. store is not
// owned and config() dereferences it, so main sets it before making the writer.
struct camera_bench_services : kvn_render_services {
    kvn_effect_renderer* effect_renderer() override { return nullptr; }
    kvn_effect_library* effect_library() override { return nullptr; }
    bool is_record_before_keystone() override { return true; }
    bool render_keystone_output(GLuint) override { return false; }
    void open_virtual_camera_memory(kvn_camera_frame_sink&) override {}
    void set_capture_menu_state(bool) override {}
    bool is_realtime_clock() override { return true; }
    std::pair<int, int> render_size() override { return {camera_bench_width, camera_bench_height}; }
    kvn_audio_output_devices* audio_output() override { return nullptr; }
    kvn_config& config() override { return *store; }
    kvn_widgetregistry* registry() override { return nullptr; }
    kvn_config* store = nullptr;
};

struct camera_bench_rig {
    bench_gl_window window;
    GLuint picture = 0;
    camera_bench_services services;
    std::unique_ptr<kvn_virtual_camera_writer> writer;
    // The process id keeps the block's name apart from that of another benchmark process running
    // at the same time. open and Remove both get this name.
    std::string name = "kvn_bench_camera_" + std::to_string(getpid());
    // The hand-written step's objects.
    GLuint read_framebuffer = 0;
    GLuint draw_framebuffer = 0;
    GLuint target = 0;
    GLuint buffers[2] = {};
    // Index of the buffer the next read goes into; the other one holds the frame before.
    int next_buffer = 0;
    std::vector<std::uint8_t> copy = std::vector<std::uint8_t>(camera_bench_bytes);
};

camera_bench_rig* camera_bench = nullptr;

// Makes what can be reused between frames, so the timed step pays for no allocation. It needs the
// rig's GL context. The target texture is attached once here, while the picture is attached anew
// in each step.
void camera_bench_hand_written_objects(camera_bench_rig& rig) {
    glGenFramebuffers(1, &rig.read_framebuffer);
    glGenFramebuffers(1, &rig.draw_framebuffer);
    rig.target = make_bench_texture(camera_bench_width, camera_bench_height, nullptr);
    glBindFramebuffer(GL_FRAMEBUFFER, rig.draw_framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, rig.target, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGenBuffers(2, rig.buffers);
    for (const GLuint buffer : rig.buffers) {
        glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
        // Reserves 1920 x 1080 x 4 = 8,294,400 bytes without filling them. A buffer needs this
        // storage before glReadPixels can write into it or glMapBuffer can map it.
        glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(camera_bench_bytes), nullptr, GL_STREAM_READ);
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
}

// Copies the picture to the target, starts a read of the target into one buffer and copies out the
// other. With next_buffer 0, the step reads into buffer 0 and maps buffer 1; the following step
// reads into 1 and maps 0, which then holds the previous frame. The very first step maps a buffer
// no read has filled yet, which costs a copy all the same.
void camera_bench_hand_written_step(camera_bench_rig& rig) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, rig.read_framebuffer);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, rig.picture, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, rig.draw_framebuffer);
    glBlitFramebuffer(0, 0, camera_bench_width, camera_bench_height, 0, 0, camera_bench_width, camera_bench_height,
                      GL_COLOR_BUFFER_BIT, GL_LINEAR);
    // The blit left the picture's framebuffer bound for reading; the pixels have to come from the
    // blit's result instead.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, rig.draw_framebuffer);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, rig.buffers[rig.next_buffer]);
    // With a pack buffer bound, the null pointer means offset 0 in that buffer, so the call need
    // not wait for the pixels to arrive in client memory.
    glReadPixels(0, 0, camera_bench_width, camera_bench_height, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    rig.next_buffer = 1 - rig.next_buffer;
    glBindBuffer(GL_PIXEL_PACK_BUFFER, rig.buffers[rig.next_buffer]);
    if (const void* pixels = glMapBuffer(GL_PIXEL_PACK_BUFFER, GL_READ_ONLY)) {
        std::memcpy(rig.copy.data(), pixels, camera_bench_bytes);
        // The buffer must be unmapped before the next step reads into it, as GL refuses to write
        // to a mapped buffer.
        glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    }
    // Left bound, the buffer would turn the pointer of a later glReadPixels into an offset.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void BM_CameraWriter(benchmark::State& state) {
    const kvn_output_frame frame{camera_bench->picture, camera_bench->picture, camera_bench_width, camera_bench_height,
                                 0};
    for (auto _ : state) {
        camera_bench->writer->send_frame(frame);
        // Waits for the frame's GL work, so it is charged to this frame and not to a later one.
        // The hand-written loop does the same.
        glFinish();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_HandWrittenCameraStep(benchmark::State& state) {
    for (auto _ : state) {
        camera_bench_hand_written_step(*camera_bench);
        glFinish();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Wall time is used because CPU time would count the calling thread alone and miss what a software
// renderer does on its own threads.
BENCHMARK(BM_CameraWriter)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandWrittenCameraStep)->UseRealTime()->Unit(benchmark::kMillisecond);

// The time per frame of every run of both (the medians are taken after).
class camera_bench_reporter : public benchmark::ConsoleReporter {
public:
    // Repetitions also bring mean, median and deviation rows, which carry an aggregate name; they
    // are skipped so that the lists hold single runs only. The name is compared by its beginning
    // because the library appends parts such as "/real_time". With two benchmarks registered,
    // whatever is not the writer's belongs to the hand-written step.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred || !run.aggregate_name.empty()) continue;
            const bool ours = run.benchmark_name().rfind("BM_CameraWriter", 0) == 0;
            (ours ? writer : hand).push_back(run.GetAdjustedRealTime());
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::vector<double> writer;
    std::vector<double> hand;
};

}  // namespace

int main(int argc, char** argv) {
    throwaway_home home("kvn_camera_writer_bench");
    if (!home.ok()) return 2;
    if (!start_bench_toolkit(argc, argv, "camera_writer_bench")) return 2;
    {
        camera_bench_rig rig;
        if (!rig.window.open("camera writer bench")) {
            std::fprintf(stderr, "camera_writer_bench: no GL context\n");
            return 2;
        }
        {
            // The camera size is saved in a scope of its own, so this settings object is gone
            // before kvn_config is made from the user's file.
            kvn_registry_config settings;
            settings.store()->Write("/media/virtual/width", camera_bench_width);
            settings.store()->Write("/media/virtual/height", camera_bench_height);
            settings.save();
        }
        kvn_config config{kvn_config::user_file_path()};
        config.set(kvn_settings::media_virtual_pure_internal, false);
        rig.services.store = &config;
        rig.picture = make_bench_gradient_texture(camera_bench_width, camera_bench_height, 1);
        rig.writer = std::make_unique<kvn_virtual_camera_writer>(rig.services);
        rig.writer->open(rig.name);
        if (!rig.writer->memory().IsOpen()) {
            std::fprintf(stderr, "camera_writer_bench: cannot make the frame block\n");
            return 2;
        }
        camera_bench_hand_written_objects(rig);
        // Benchmark functions receive only their state, so the rig reaches them through this
        // pointer. It has to be set before the runs start and is cleared once they are over.
        camera_bench = &rig;
        std::printf("renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
        camera_bench_reporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();
        rig.writer->close();
        SharedFrameBuffer::Remove(rig.name);
        camera_bench = nullptr;
        // A filter on the command line, or a run that failed, can leave a list empty, and a median
        // needs at least one value.
        if (reporter.writer.empty() || reporter.hand.empty()) return 2;
        const double ratio = bench_median(reporter.writer) / bench_median(reporter.hand);
        std::printf("camera step: %.2f ms per frame; hand-written: %.2f ms; ratio %.2f (goal at most 1.25)\n",
                    bench_median(reporter.writer), bench_median(reporter.hand), ratio);
        rig.window.close();
        wxEntryCleanup();
        // 0 means the goal is met and 1 that it is missed; 2 is kept for runs that gave no
        // comparison.
        return ratio <= 1.25 ? 0 : 1;
    }
}
