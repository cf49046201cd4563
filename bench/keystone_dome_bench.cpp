// The dome correction's warp at 1920 x 1080 (four rectangle textures read,
// one dependent read, into the dome texture) against one rectangle texture
// copied by a fixed-pipeline quad into a texture of the same size, in the
// same run. The maps are an identity warp, a white blend and a black level
// of black, written to a throw-away home. Each frame ends with glFinish.
// Run under Xvfb with LIBGL_ALWAYS_SOFTWARE=1. Goal: the warp takes at most
// 2 times the copy (medians over repetitions; --benchmark_repetitions=5).
#include <GL/glew.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <wx/string.h>

#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_state.h"
#include "keystone/domeprojection/kvn_domeprojection_maps.h"
#include "keystone/domeprojection/kvn_domeprojection_warp.h"
#include "kvn_bench_gl_rig.h"
#include "kvn_bench_home.h"

namespace {

// Draws frames of one size in two ways, through the warp object and as a plain copy, and compares
// their median time a frame. Set-up opens the window, writes three map files and then makes the
// warp on their folder; both drawings share the source texture and one framebuffer. Each run of a
// benchmark adds one value to a table keyed by name, and the report reads that table after all
// runs and supplies the exit code. The GL objects have to be released while the window is still
// open.
constexpr int dome_bench_width = 1920;
constexpr int dome_bench_height = 1080;
// Drawn before the clock starts, so one-time costs of the first frames stay out of the stored
// times.
constexpr int dome_bench_warm_up_frames = 3;

struct dome_rig {
    bench_gl_window window;
    GLuint source = 0;
    GLuint copy_target = 0;
    GLuint framebuffer = 0;
    // Optional because the warp can be made only after the window is open and the map files are
    // written.
    std::optional<kvn_domeprojection_warp> warp;
};
dome_rig the_dome_rig;

// texel(x, y) -> four bytes RGBA, rows bottom-up.
template <class Texel>
bool write_dome_bench_map(const char* name, Texel texel) {
    // The smart pointer owns the bitmap, so it is freed on each return; save gets a plain pointer
    // to it.
    kvn_domeprojection_maps::bitmap_ptr bitmap(FreeImage_Allocate(dome_bench_width, dome_bench_height, 32));
    if (!bitmap) return false;
    for (int y = 0; y < dome_bench_height; ++y) {
        BYTE* line = FreeImage_GetScanLine(bitmap.get(), y);
        for (int x = 0; x < dome_bench_width; ++x) {
            const std::array<unsigned char, 4> value = texel(x, y);
            // FreeImage's byte order within a pixel depends on the platform, so the channels go in
            // through its index constants and not as 0 to 3.
            line[x * 4 + FI_RGBA_RED] = value[0];
            line[x * 4 + FI_RGBA_GREEN] = value[1];
            line[x * 4 + FI_RGBA_BLUE] = value[2];
            line[x * 4 + FI_RGBA_ALPHA] = value[3];
        }
    }
    wxString error;
    return kvn_domeprojection_maps::save(kvn_domeprojection_maps::output_folder(), name, bitmap.get(), error);
}

std::array<unsigned char, 4> dome_bench_identity(int x, int y) {
    const auto code = [](double position) { return static_cast<int>(std::lround((position + 0.5) * 32640.0)); };
    const int u = code((x + 0.5) / dome_bench_width);
    const int v = code((dome_bench_height - y - 0.5) / dome_bench_height);
    return {static_cast<unsigned char>(u >> 8), static_cast<unsigned char>(u & 255), static_cast<unsigned char>(v >> 8),
            static_cast<unsigned char>(v & 255)};
}

// With null texels the storage is allocated but left unfilled, which is enough for a texture that
// is only drawn into.
GLuint make_dome_bench_rectangle(const unsigned char* texels) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_RECTANGLE, texture);
    glTexImage2D(GL_TEXTURE_RECTANGLE, 0, GL_RGBA8, dome_bench_width, dome_bench_height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texels);
    glBindTexture(GL_TEXTURE_RECTANGLE, 0);
    return texture;
}

bool set_up_dome_rig() {
    if (!the_dome_rig.window.open("kvn keystone dome bench")) return false;
    // The chain stops at the first map that can't be written, and the set-up then fails before the
    // warp is made.
    if (!write_dome_bench_map("warpmap.png", dome_bench_identity) ||
        !write_dome_bench_map("blendmap.png",
                              [](int, int) {
                                  return std::array<unsigned char, 4>{255, 255, 255, 255};
                              }) ||
        !write_dome_bench_map("blackadjustmap.png", [](int, int) {
            return std::array<unsigned char, 4>{0, 0, 0, 0};
        })) {
        return false;
    }
    std::vector<unsigned char> texels(static_cast<std::size_t>(dome_bench_width) * dome_bench_height * 4);
    // Gives the source changing bytes and not one flat colour: 0, 7, 14 and so on, wrapping at
    // 256, so byte 37 is 259 & 255 = 3. The pattern repeats every 256 bytes, or 64 texels.
    for (std::size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<unsigned char>((i * 7) & 0xff);
    the_dome_rig.source = make_dome_bench_rectangle(texels.data());
    the_dome_rig.copy_target = make_dome_bench_rectangle(nullptr);
    glGenFramebuffers(1, &the_dome_rig.framebuffer);
    the_dome_rig.warp.emplace(kvn_domeprojection_maps::output_folder());
    return true;
}

void tear_down_dome_rig() {
    the_dome_rig.warp.reset();
    glDeleteTextures(1, &the_dome_rig.source);
    glDeleteTextures(1, &the_dome_rig.copy_target);
    glDeleteFramebuffers(1, &the_dome_rig.framebuffer);
    the_dome_rig.window.close();
}

// The target is attached anew for each frame because the two drawings share the framebuffer but
// not the texture they draw into. The projection lays the unit square over the whole viewport.
void begin_dome_frame(GLuint target) {
    glBindFramebuffer(GL_FRAMEBUFFER, the_dome_rig.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_RECTANGLE, target, 0);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    set_viewport_int(0, 0, dome_bench_width, dome_bench_height);
    matrix_mode_projection();
    load_identity_matrix();
    set_ortho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
    matrix_mode_modelview();
    load_identity_matrix();
}

void draw_dome_frame() {
    // The argument is evaluated first, so prepare has finished and named its texture before the
    // framebuffer, viewport and matrices are set; apply then draws with that state.
    begin_dome_frame(the_dome_rig.warp->prepare(dome_bench_width, dome_bench_height));
    the_dome_rig.warp->apply(the_dome_rig.source, dome_bench_width, dome_bench_height);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Waits until the drawing is done; without it the clock would mostly measure the queueing of
    // commands.
    glFinish();
}

void draw_copy_frame() {
    begin_dome_frame(the_dome_rig.copy_target);
    glEnable(GL_TEXTURE_RECTANGLE);
    glBindTexture(GL_TEXTURE_RECTANGLE, the_dome_rig.source);
    // The fixed pipeline by default multiplies the texture by the current colour, so white leaves
    // the copy unchanged.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    // Rectangle textures are addressed in texels, so the texture coordinates run to 1920 and 1080
    // while the vertices run to 1.
    const auto w = static_cast<float>(dome_bench_width);
    const auto h = static_cast<float>(dome_bench_height);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(0, 0);
    glTexCoord2f(w, 0);
    glVertex2f(1, 0);
    glTexCoord2f(w, h);
    glVertex2f(1, 1);
    glTexCoord2f(0, h);
    glVertex2f(0, 1);
    glEnd();
    glBindTexture(GL_TEXTURE_RECTANGLE, 0);
    glDisable(GL_TEXTURE_RECTANGLE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glFinish();
}

std::map<std::string, std::vector<double>> dome_frame_seconds;

// Keeps its own clock beside the library's, since the report needs the values after the runs. Ten
// frames in 0.25 s are stored as 0.025.
void measure_dome(benchmark::State& state, const std::string& name, void (*frame)()) {
    for (int i = 0; i < dome_bench_warm_up_frames; ++i) frame();
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) frame();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    dome_frame_seconds[name].push_back(took.count() / static_cast<double>(state.iterations()));
}

void bm_dome_warp(benchmark::State& state) { measure_dome(state, "warp", draw_dome_frame); }
void bm_rectangle_copy(benchmark::State& state) { measure_dome(state, "copy", draw_copy_frame); }

int report_dome_goal() {
    const auto warp = dome_frame_seconds.find("warp");
    const auto copy = dome_frame_seconds.find("copy");
    // A run filtered down to one of the two benchmarks has nothing to compare and ends with exit
    // code 1.
    if (warp == dome_frame_seconds.end() || copy == dome_frame_seconds.end()) return 1;
    const double ratio = bench_median(warp->second) / bench_median(copy->second);
    const bool met = ratio <= 2.0;
    std::printf(
        "\n%s  dome warp %.2f ms against one rectangle copy %.2f ms a frame at %d x %d, ratio %.2f (goal <= 2)\n",
        met ? "PASS" : "FAIL", bench_median(warp->second) * 1000.0, bench_median(copy->second) * 1000.0,
        dome_bench_width, dome_bench_height, ratio);
    return met ? 0 : 1;
}

}  // namespace

// With a fixed count the library makes no trial runs to find one; each trial would add its own
// value to the medians.
constexpr int dome_frames_a_run = 10;
BENCHMARK(bm_dome_warp)->Iterations(dome_frames_a_run)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(bm_rectangle_copy)->Iterations(dome_frames_a_run)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    throwaway_home home("kvn_keystone_dome_bench");
    if (!home.ok()) {
        std::fprintf(stderr, "keystone_dome_bench: no temporary folder for the settings\n");
        return 2;
    }
    if (!start_bench_toolkit(argc, argv, "keystone_dome_bench")) return 2;
    if (!set_up_dome_rig()) {
        std::fprintf(stderr, "keystone_dome_bench: no GL context or no maps\n");
        return 2;
    }
    // glGetString needs a current context, so this line has to follow the set-up.
    std::printf("renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const int failures = report_dome_goal();
    tear_down_dome_rig();
    wxEntryCleanup();
    return failures;
}
