// The keystone editor's mapping pass at 1920 x 1080 with grids of 1, 16 and
// 64 elements (elements, mask, final pass into the target) against
// (elements + 3) full-screen textured quads drawn with the fixed pipeline
// in the same run: the pass draws every element once, the picture twice
// more (mask, final) and resolves once. Each frame ends with glFinish. Run
// under Xvfb with LIBGL_ALWAYS_SOFTWARE=1. Goals: the pass takes at most
// 1.5 times the quads (medians over repetitions;
// --benchmark_repetitions=5), and at a stable size it allocates its
// storage once. Edge blending: a 2 x 2 grid with soft-edge strips and black
// levels against the same grid alone; goal at most 1.6 times. On a machine
// shared with other loads, LP_NUM_THREADS=1 and
// --benchmark_enable_random_interleaving=true keep the two comparable.
#include <GL/glew.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/filefn.h>
#include <wx/init.h>

#include "foundation/config/kvn_config.h"
#include "foundation/desktop/kvn_modal_dialogs.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_state.h"
#include "keystone/editor/kvn_keystone2_services.h"
#include "keystone/kvn_keystone2.h"
#include "keystone/kvn_keystone_content_sources.h"
#include "keystone/kvn_keystone_preload_link.h"
#include "keystone/outputs/kvn_keystone2_output_pass.h"
#include "kvn_bench_cancelling_dialogs.h"
#include "kvn_bench_gl_rig.h"
#include "kvn_bench_home.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_app_context.h"
#include "widgets/undo/kvn_undo_history.h"

namespace {

// Times a real keystone editor that runs on stub services and renders into a texture, then draws
// plain quads of the same content as the yardstick. The grid benchmarks have the editor create
// their grid before timing starts, while the quad benchmark sets a shared count that its frame
// function reads. Results meet again through text keys, so the names built in the benchmarks and
// those looked up in the reports must match exactly. The allocation count comes from the editor
// itself, so the report has to run before the tear-down destroys it.
constexpr int pass_width = 1920;
constexpr int pass_height = 1080;
constexpr int pass_warm_up_frames = 3;

// Renames are dropped, and no mapping element is ever reported as named by a preload.
class pass_bench_preloads : public kvn_keystone_preload_link {
public:
    void rename_mapping_element(const wxString&, const wxString&) override {}
    bool names_mapping_element(const wxString&) override { return false; }
};

// The master output: one full-size texture.
class pass_bench_sources : public kvn_keystone_content_sources {
public:
    // The one source with a picture; the mapped output answers texture 0, and every track and
    // layer is denied.
    GLuint master_output_texture() override { return texture; }
    GLuint mapped_output_texture() override { return 0; }
    float master_opacity() override { return 1.0f; }
    bool has_track(int) override { return false; }
    bool has_layer(int, int) override { return false; }
    GLuint preview_texture(int, int) override { return 0; }
    void render_preview(int, int) override {}
    float layer_opacity(int, int) override { return 0.0f; }
    kvn_preview_size render_size() override { return {pass_width, pass_height}; }
    // Filled by the set-up and deleted by the tear-down; this class does not release it.
    GLuint texture = 0;
};

class pass_bench_services : public kvn_keystone2_services {
public:
    kvn_keystone_preload_link& preloads() override { return preload_bank; }
    std::int32_t track_count() const override { return 0; }
    std::int32_t layer_count() const override { return 0; }
    kvn_keystone_content_sources* content_sources() override { return &sources; }
    std::pair<int, int> render_size() override { return {pass_width, pass_height}; }
    kvn_modal_dialogs& dialogs() override { return modal_dialogs; }
    // Null here and for the DMX output: the bench provides neither.
    kvn_output_display_targets* display_targets() override { return nullptr; }
    kvn_render_size_value setup_render_size() override { return {}; }
    bool is_shutting_down() override { return false; }
    bool is_keystone_tab_active() override { return true; }
    kvn_keystone_dmx_output* dmx_output() override { return nullptr; }
    // Dereferences the pointer unchecked, so the store must be set before the editor is made and
    // must outlast it.
    kvn_config& config() override { return *store; }
    kvn_widgetregistry* widget_registry() override { return widgets; }

    // Made by the rig's set-up in the throw-away home (never saved), with
    // the registry.
    std::unique_ptr<kvn_config> store;
    // Borrowed from the rig, which owns the registry; null before the set-up and again from the
    // tear-down on.
    kvn_widgetregistry* widgets = nullptr;

    pass_bench_preloads preload_bank;
    kvn_bench_cancelling_dialogs modal_dialogs;
    pass_bench_sources sources;
};

struct pass_rig {
    bench_gl_window window;
    GLuint target = 0;
    GLuint framebuffer = 0;
    std::unique_ptr<kvn_undo_history> undo_history;
    std::unique_ptr<kvn_widgetregistry> registry;
    pass_bench_services services;
    // Created with new in the set-up and ended explicitly through destroy_target, ahead of
    // everything it was built on.
    kvn_wptr<kvn_keystone2> editor;
};
pass_rig the_pass_rig;

bool set_up_pass_rig() {
    if (!the_pass_rig.window.open("kvn keystone pass bench")) return false;
    // Done before the editor is made, so that relative paths opened from then on are looked up in
    // the program folder.
    if (!wxSetWorkingDirectory(KVN_BENCH_PROGRAM_FOLDER)) return false;
    the_pass_rig.services.sources.texture = make_bench_gradient_texture(pass_width, pass_height, 5);
    the_pass_rig.target = make_bench_texture(pass_width, pass_height, nullptr);
    glGenFramebuffers(1, &the_pass_rig.framebuffer);
    // This framebuffer serves the quads alone; the editor's pass is handed the target texture
    // itself.
    glBindFramebuffer(GL_FRAMEBUFFER, the_pass_rig.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, the_pass_rig.target, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glEnableClientState(GL_VERTEX_ARRAY);
    the_pass_rig.undo_history = std::make_unique<kvn_undo_history>();
    // The history is installed in the app context before the registry and the editor are made.
    kvn_app_context::current().install(the_pass_rig.undo_history.get());
    the_pass_rig.registry = std::make_unique<kvn_widgetregistry>();
    the_pass_rig.services.store = std::make_unique<kvn_config>(kvn_config::user_file_path());
    // The store and the registry must both be in the services by now, since the editor receives
    // these services in its constructor on the next line.
    the_pass_rig.services.widgets = the_pass_rig.registry.get();
    the_pass_rig.editor = kvn_wptr<kvn_keystone2>(new kvn_keystone2(the_pass_rig.services));
    return true;
}

// Undoes the set-up from the editor downwards. Each borrowed pointer is cleared before its owner
// lets go: the services forget the registry before it is freed, and the app context gives up the
// history before that goes. The GL names are deleted last, while the window is still open.
void tear_down_pass_rig() {
    the_pass_rig.editor.destroy_target();
    the_pass_rig.services.widgets = nullptr;
    the_pass_rig.registry.reset();
    the_pass_rig.services.store.reset();
    kvn_app_context::current().install(static_cast<kvn_undo_history*>(nullptr));
    the_pass_rig.undo_history.reset();
    glDeleteTextures(1, &the_pass_rig.services.sources.texture);
    glDeleteTextures(1, &the_pass_rig.target);
    glDeleteFramebuffers(1, &the_pass_rig.framebuffer);
    the_pass_rig.window.close();
}

// The master output's projection over the unit square.
void begin_pass_frame() {
    // Viewport and matrices are set again for each frame of either kind, so no drawing depends on
    // what the one before left behind.
    set_viewport_int(0, 0, pass_width, pass_height);
    matrix_mode_projection();
    load_identity_matrix();
    set_ortho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
    matrix_mode_modelview();
    load_identity_matrix();
}

void draw_pass_frame() {
    begin_pass_frame();
    // Takes the texture to draw into, not a framebuffer. The glFinish after it makes the clock
    // include the rendering itself.
    the_pass_rig.editor->render_output(the_pass_rig.target);
    glFinish();
}

// Shared through a global because the frame functions take no arguments. The starting value fits a
// single element: 1 + 3 = 4.
int quads_a_frame = 4;

void draw_quads_frame() {
    begin_pass_frame();
    // Bound after begin_pass_frame, which sets only viewport and matrices and leaves the
    // framebuffer alone.
    glBindFramebuffer(GL_FRAMEBUFFER, the_pass_rig.framebuffer);
    glClear(GL_COLOR_BUFFER_BIT);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, the_pass_rig.services.sources.texture);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    // Every turn covers the full target again, so the work grows with the count: for 64 elements,
    // 67 quads of 1920 x 1080 come to 138,931,200 pixels a frame.
    for (int i = 0; i < quads_a_frame; ++i) {
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2f(0, 0);
        glTexCoord2f(1, 0);
        glVertex2f(1, 0);
        glTexCoord2f(1, 1);
        glVertex2f(1, 1);
        glTexCoord2f(0, 1);
        glVertex2f(0, 1);
        glEnd();
    }
    glDisable(GL_TEXTURE_2D);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glFinish();
}

std::map<std::string, std::vector<double>> pass_frame_seconds;

// One call stores one average, so repetitions of a benchmark collect under the same name and the
// report can take their median.
void measure_pass(benchmark::State& state, const std::string& name, void (*frame)()) {
    for (int i = 0; i < pass_warm_up_frames; ++i) frame();
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) frame();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    pass_frame_seconds[name].push_back(took.count() / static_cast<double>(state.iterations()));
}

// side x side elements.
void bm_mapping_pass(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    // Runs ahead of the warm-up frames, so creating the grid is not timed. The two false flags
    // leave out the soft-edge strips and the black levels.
    the_pass_rig.editor->create_grid(side, side, false, false);
    measure_pass(state, "pass " + std::to_string(side * side), draw_pass_frame);
}

void bm_textured_quads(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    // Must be set before measure_pass, whose warm-up already draws with it. Side 4 gives 16 + 3 =
    // 19 quads, stored as "quads 16", the partner of "pass 16".
    quads_a_frame = side * side + 3;
    measure_pass(state, "quads " + std::to_string(side * side), draw_quads_frame);
}

// ---- edge blending: the 2 x 2 grid with its strips and black levels (1) or alone (0)
void bm_blended_grid(benchmark::State& state) {
    const bool blended = state.range(0) != 0;
    // One argument switches both features together, so the ratio shows their joint cost and not
    // that of each.
    the_pass_rig.editor->create_grid(2, 2, blended, blended);
    measure_pass(state, blended ? "grid blended" : "grid alone", draw_pass_frame);
}

bool report_blending_goal() {
    const auto blended = pass_frame_seconds.find("grid blended");
    const auto alone = pass_frame_seconds.find("grid alone");
    // With either half filtered out there is nothing to compare, and that does not count as a
    // failure.
    if (blended == pass_frame_seconds.end() || alone == pass_frame_seconds.end()) return true;
    const double ratio = bench_median(blended->second) / bench_median(alone->second);
    const bool met = ratio <= 1.6;
    std::printf(
        "%s  2 x 2 grid with strips and black levels %.2f ms against the grid alone %.2f ms a frame, "
        "ratio %.2f (goal <= 1.6)\n",
        met ? "PASS" : "FAIL", bench_median(blended->second) * 1000.0, bench_median(alone->second) * 1000.0, ratio);
    return met;
}

int report_pass_goals() {
    std::printf("\nmedians over the runs of each benchmark, %d x %d:\n", pass_width, pass_height);
    bool pass_all = true;
    // These are the squares of the sides 1, 4 and 8 registered below; a side added there is
    // reported only if its square is added here.
    for (int count : {1, 16, 64}) {
        const auto pass = pass_frame_seconds.find("pass " + std::to_string(count));
        const auto quads = pass_frame_seconds.find("quads " + std::to_string(count));
        // Sizes left out by a filter are passed over without touching the result.
        if (pass == pass_frame_seconds.end() || quads == pass_frame_seconds.end()) continue;
        const double ratio = bench_median(pass->second) / bench_median(quads->second);
        const bool met = ratio <= 1.5;
        pass_all = pass_all && met;
        std::printf("%s  %2d elements: pass %.2f ms against %d quads %.2f ms a frame, ratio %.2f (goal <= 1.5)\n",
                    met ? "PASS" : "FAIL", count, bench_median(pass->second) * 1000.0, count + 3,
                    bench_median(quads->second) * 1000.0, ratio);
    }
    // The call stands on the left of the && so that it runs, and prints its line, even when an
    // earlier goal was missed.
    pass_all = report_blending_goal() && pass_all;
    // Read once, after all the runs, so the count spans every grid the editor drew; since each
    // pass rendered at the same size, changing the grid must not allocate again.
    const int allocations = the_pass_rig.editor->output_pass().allocation_count();
    const bool once = allocations == 1;
    pass_all = pass_all && once;
    std::printf("%s  storage allocations at the one size: %d (goal 1)\n", once ? "PASS" : "FAIL", allocations);
    return pass_all ? 0 : 1;
}

}  // namespace

// A fixed number of frames a run: no sizing runs mix into the medians.
constexpr int pass_frames_a_run = 10;
// The arguments are the grid's side, so these are the runs with 1, 16 and 64 elements.
BENCHMARK(bm_mapping_pass)
    ->Arg(1)
    ->Arg(4)
    ->Arg(8)
    ->Iterations(pass_frames_a_run)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
// Needs the same arguments as the mapping pass, as a size present on one side only is not judged.
BENCHMARK(bm_textured_quads)
    ->Arg(1)
    ->Arg(4)
    ->Arg(8)
    ->Iterations(pass_frames_a_run)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Argument 0 is the grid alone and 1 the blended one; the goal needs both.
BENCHMARK(bm_blended_grid)->Arg(0)->Arg(1)->Iterations(pass_frames_a_run)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Declared first, so the throw-away home outlasts the rig, its settings store and the toolkit.
    throwaway_home home("kvn_keystone_pass_bench");
    if (!home.ok()) {
        std::fprintf(stderr, "keystone_pass_bench: no temporary folder for the settings\n");
        return 2;
    }
    if (!start_bench_toolkit(argc, argv, "keystone_pass_bench")) return 2;
    if (!set_up_pass_rig()) {
        std::fprintf(stderr, "keystone_pass_bench: no GL context or program folder\n");
        return 2;
    }
    std::printf("renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const int failures = report_pass_goals();
    tear_down_pass_rig();
    // Ends the toolkit only after the rig has released its editor and window.
    wxEntryCleanup();
    return failures;
}
