// The worst mapping-element mesh (8 x 8 pivots, grade 128: 129 x 129
// vertices, 98,304 indices): its rebuild (evaluation on the CPU and upload),
// and its draw into a 1920 x 1080 target through the fade program against
// a full-screen textured quad drawn with the fixed pipeline in the same run.
// Each frame ends with glFinish. Run under Xvfb with LIBGL_ALWAYS_SOFTWARE=1.
// Goal: the element's draw takes at most 1.5 times the quad's (medians over
// repetitions; --benchmark_repetitions=5).
#include <GL/glew.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/init.h>

#include "foundation/glsl/kvn_glslproxy.h"
#include "keystone/elements/kvn_keystone2_warp_surface.h"
#include "keystone/outputs/kvn_keystone2_output_draw.h"
#include "kvn_bench_gl_rig.h"
#include "kvn_bench_home.h"

namespace {

// Measures three things in one GL context: rebuilding the buffers of a curved warp surface,
// drawing that surface through its fade program, and drawing one textured quad. Both drawings sit
// between begin_frame and end_frame, so they share the target, the content texture, the clear and
// the final wait and differ only in what is drawn. Each benchmark stores seconds per frame under
// its own name, one value a run, and the report turns the medians into a ratio and the exit code.
constexpr int output_width = 1920;
constexpr int output_height = 1080;
constexpr int worst_pivots = 8;
// The index count in the heading follows from this: 128 x 128 cells with 6 indices each make
// 98,304.
constexpr int worst_precision = 128;
constexpr int warm_up_frames = 3;

struct mesh_rig {
    bench_gl_window window;
    GLuint content = 0;
    GLuint target = 0;
    GLuint framebuffer = 0;
    // Held by pointer, like the surface, so that both are made after the context exists and can be
    // released before the window closes.
    std::unique_ptr<kvn_glslproxy> fade;
    std::unique_ptr<kvn_keystone2_warp_surface> surface;
    kvn_warp_grid grid;
};
mesh_rig the_rig;

// The full output, its inner pivots pushed about so that the surface is
// really curved.
kvn_warp_grid worst_grid() {
    kvn_warp_grid grid;
    grid.pivots_per_side = worst_pivots;
    grid.precision = worst_precision;
    // The points are stored column by column: pivot (c, r) lands at index c * 8 + r, so (2, 3) is
    // entry 19.
    for (int c = 0; c < worst_pivots; ++c) {
        for (int r = 0; r < worst_pivots; ++r) {
            // Divided by 7, not 8, so that the last pivot falls exactly on 1.
            const double fc = static_cast<double>(c) / (worst_pivots - 1);
            const double fr = static_cast<double>(r) / (worst_pivots - 1);
            // The border pivots stay in place, which keeps the surface's outline on the full
            // output; the 36 inner ones are shifted.
            const bool inner = c > 0 && r > 0 && c < worst_pivots - 1 && r < worst_pivots - 1;
            kvn_warp_control_point point;
            // For pivot (1, 1) both fractions are 1/7, so the unshifted place is -0.714 on both
            // axes; the sine and cosine terms move it to about (-0.676, -0.682).
            point.x = -1.0 + 2.0 * fc + (inner ? 0.05 * std::sin(fr * 6.0) : 0.0);
            point.y = -1.0 + 2.0 * fr + (inner ? 0.05 * std::cos(fc * 6.0) : 0.0);
            // Both pairs keep the unshifted fractions, so the picture bends along with the
            // surface.
            point.uv_x = point.u = fc;
            point.uv_y = point.v = fr;
            point.g = static_cast<float>(0.5 + 0.5 * fc);
            grid.points.push_back(point);
        }
    }
    return grid;
}

bool set_up_rig() {
    if (!the_rig.window.open("kvn keystone mesh bench")) return false;
    the_rig.content = make_bench_gradient_texture(output_width, output_height, 3);
    the_rig.target = make_bench_texture(output_width, output_height, nullptr);
    glGenFramebuffers(1, &the_rig.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, the_rig.framebuffer);
    // Attached once for the whole run, as both drawings go into the same texture.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, the_rig.target, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    the_rig.grid = worst_grid();
    the_rig.surface = std::make_unique<kvn_keystone2_warp_surface>();
    // Switched on once and left on for the run; the quad's glBegin drawing does not depend on it.
    glEnableClientState(GL_VERTEX_ARRAY);
    the_rig.fade = std::make_unique<kvn_glslproxy>();
    // The folder macro must be a string literal, because it is joined to the file names at compile
    // time. A program that fails to load makes the whole set-up fail.
    return the_rig.fade->load_stage_files(kvn_keystone2_output_draw::fade_program_name,
                                          KVN_BENCH_PROGRAM_FOLDER "/shaders/keystone_element_fade.vert",
                                          KVN_BENCH_PROGRAM_FOLDER "/shaders/keystone_element_fade.frag");
}

void begin_frame() {
    glBindFramebuffer(GL_FRAMEBUFFER, the_rig.framebuffer);
    glViewport(0, 0, output_width, output_height);
    glClear(GL_COLOR_BUFFER_BIT);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, the_rig.content);
}

void end_frame() {
    glDisable(GL_TEXTURE_2D);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Blocks until the frame is rendered, so the measured time covers the drawing and not just the
    // issuing of calls.
    glFinish();
}

void draw_element_frame() {
    begin_frame();
    // Made anew for each frame, with the opacity as the one value set here; the others keep their
    // defaults.
    kvn_keystone2_output_params params;
    params.opacity = 0.8f;
    kvn_keystone2_output_draw::draw_output(*the_rig.surface, the_rig.grid, params, the_rig.fade.get());
    end_frame();
}

// No matrix is set in this benchmark: corners at -1 and 1 fill the viewport as long as projection
// and modelview are the identity, GL's initial state.
void draw_quad_frame() {
    begin_frame();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glTexCoord2f(1, 0);
    glVertex2f(1, -1);
    glTexCoord2f(1, 1);
    glVertex2f(1, 1);
    glTexCoord2f(0, 1);
    glVertex2f(-1, 1);
    glEnd();
    end_frame();
}

std::map<std::string, std::vector<double>> frame_seconds;

// The warm-up frames come before both this clock and the library's timed loop, so neither counts
// them. The average divides by the number of timed frames only.
void measure(benchmark::State& state, const char* name, void (*frame)()) {
    for (int i = 0; i < warm_up_frames; ++i) frame();
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) frame();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    frame_seconds[name].push_back(took.count() / static_cast<double>(state.iterations()));
}

// Needs no target or frame set-up, so it keeps its own clock and has no warm-up. The glFinish
// inside the loop brings the upload into the measured time.
void bm_rebuild_worst_mesh(benchmark::State& state) {
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        the_rig.surface->rebuild_mesh_buffers(the_rig.grid);
        glFinish();
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    frame_seconds["rebuild"].push_back(took.count() / static_cast<double>(state.iterations()));
}
void bm_draw_element(benchmark::State& state) { measure(state, "element", draw_element_frame); }
void bm_draw_textured_quad(benchmark::State& state) { measure(state, "quad", draw_quad_frame); }

int report_goal() {
    const auto rebuild = frame_seconds.find("rebuild");
    const auto element = frame_seconds.find("element");
    const auto quad = frame_seconds.find("quad");
    // If a filter left out any of the three, nothing is judged and the exit code stays 0.
    if (rebuild == frame_seconds.end() || element == frame_seconds.end() || quad == frame_seconds.end()) return 0;
    std::printf("\nmedians over the runs of each benchmark:\n");
    std::printf("      rebuild of the %d x %d mesh of grade %d: %.2f ms\n", worst_pivots, worst_pivots, worst_precision,
                bench_median(rebuild->second) * 1000.0);
    // The rebuild time is printed for information; this ratio alone decides. An element at 12 ms
    // against a quad at 8 ms gives 1.5 and still passes.
    const double ratio = bench_median(element->second) / bench_median(quad->second);
    const bool pass = ratio <= 1.5;
    std::printf("%s  at %d x %d: element %.2f ms against textured quad %.2f ms a frame, ratio %.2f (goal <= 1.5)\n",
                pass ? "PASS" : "FAIL", output_width, output_height, bench_median(element->second) * 1000.0,
                bench_median(quad->second) * 1000.0, ratio);
    return pass ? 0 : 1;
}

}  // namespace

// A fixed number of frames a run: no sizing runs mix into the medians.
constexpr int frames_a_run = 10;
// Real time is used because a software renderer may work on threads whose time the calling
// thread's CPU clock does not include.
BENCHMARK(bm_rebuild_worst_mesh)->Iterations(frames_a_run)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(bm_draw_element)->Iterations(frames_a_run)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(bm_draw_textured_quad)->Iterations(frames_a_run)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    throwaway_home home("kvn_keystone_mesh_bench");
    if (!home.ok()) {
        std::fprintf(stderr, "keystone_mesh_bench: no temporary folder for the settings\n");
        return 2;
    }
    if (!start_bench_toolkit(argc, argv, "keystone_mesh_bench")) return 2;
    if (!set_up_rig()) {
        std::fprintf(stderr, "keystone_mesh_bench: no GL context or fade program\n");
        return 2;
    }
    std::printf("renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const int failures = report_goal();
    // The surface, the program and the textures belong to the window's context, so they go before
    // the window closes.
    the_rig.surface.reset();
    the_rig.fade.reset();
    glDeleteTextures(1, &the_rig.content);
    glDeleteTextures(1, &the_rig.target);
    glDeleteFramebuffers(1, &the_rig.framebuffer);
    the_rig.window.close();
    wxEntryCleanup();
    return failures;
}
