// One Brush dab of the bitmask painter at pen size 400 on a 1920 x 1080
// mask, with the upload of its square, against a plain loop writing the
// same bytes into the same square plus the same upload. Each run ends with
// glFinish. Run under Xvfb with LIBGL_ALWAYS_SOFTWARE=1. Goal: the dab
// takes at most 2 times the loop (medians over repetitions;
// --benchmark_repetitions=5).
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
#include "keystone/editor/kvn_keystone2_services.h"
#include "keystone/elements/kvn_bitmask.h"
#include "keystone/elements/kvn_bitmask_painter.h"
#include "keystone/kvn_keystone2.h"
#include "keystone/kvn_keystone_preload_link.h"
#include "kvn_bench_cancelling_dialogs.h"
#include "kvn_bench_gl_rig.h"
#include "kvn_bench_home.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_app_context.h"
#include "widgets/undo/kvn_undo_history.h"

namespace {

// Times one brush dab against a plain loop that writes a square of the same size, with both sides
// working on one shared mask in a single GL rig. Set-up fills the global rig first, because the
// benchmark bodies are plain functions without arguments and reach the editor, mask and painter
// through it. Each timed run takes its place from a common walking centre, changes pixels, brings
// the texture up to date and waits for GL. The seconds per run are collected by name, and after
// the last benchmark the medians are compared and turned into the exit code.
constexpr int dab_width = 1920;
constexpr int dab_height = 1080;
constexpr int dab_size = 400;

class dab_bench_preloads : public kvn_keystone_preload_link {
public:
    void rename_mapping_element(const wxString&, const wxString&) override {}
    bool names_mapping_element(const wxString&) override { return false; }
};

// Answers the editor with fixed values: the render size is the mask size the loop relies on, and
// the links a dab can do without are null or zero. config() dereferences store, so store has to be
// filled before an editor is made on these services.
class dab_bench_services : public kvn_keystone2_services {
public:
    kvn_keystone_preload_link& preloads() override { return preload_bank; }
    std::int32_t track_count() const override { return 0; }
    std::int32_t layer_count() const override { return 0; }
    kvn_keystone_content_sources* content_sources() override { return nullptr; }
    std::pair<int, int> render_size() override { return {dab_width, dab_height}; }
    kvn_modal_dialogs& dialogs() override { return modal_dialogs; }
    kvn_output_display_targets* display_targets() override { return nullptr; }
    kvn_render_size_value setup_render_size() override { return {}; }
    bool is_shutting_down() override { return false; }
    bool is_keystone_tab_active() override { return true; }
    kvn_keystone_dmx_output* dmx_output() override { return nullptr; }
    kvn_config& config() override { return *store; }
    kvn_widgetregistry* widget_registry() override { return widgets; }

    // Made by the rig's set-up in the throw-away home (never saved), with
    // the registry.
    std::unique_ptr<kvn_config> store;
    // Not owned: it points at the rig's registry and is nulled before that registry is freed.
    kvn_widgetregistry* widgets = nullptr;

    dab_bench_preloads preload_bank;
    kvn_bench_cancelling_dialogs modal_dialogs;
};

struct dab_rig {
    bench_gl_window window;
    std::unique_ptr<kvn_undo_history> undo_history;
    std::unique_ptr<kvn_widgetregistry> registry;
    dab_bench_services services;
    kvn_wptr<kvn_keystone2> editor;
};
dab_rig the_dab_rig;

// Order matters here. The window comes first because the texture calls need a GL context, and the
// services get their store and registry before the editor is built on them. A false return means
// that only the window was tried and nothing else was made.
bool set_up_dab_rig() {
    if (!the_dab_rig.window.open("kvn bitmask dab bench")) return false;
    the_dab_rig.undo_history = std::make_unique<kvn_undo_history>();
    kvn_app_context::current().install(the_dab_rig.undo_history.get());
    the_dab_rig.registry = std::make_unique<kvn_widgetregistry>();
    the_dab_rig.services.store = std::make_unique<kvn_config>(kvn_config::user_file_path());
    the_dab_rig.services.widgets = the_dab_rig.registry.get();
    the_dab_rig.editor = kvn_wptr<kvn_keystone2>(new kvn_keystone2(the_dab_rig.services));
    kvn_bitmask& mask = the_dab_rig.editor->bitmask();
    // Sizes the mask from render_size(), so 1920 x 1080. write_one_square computes its row offsets
    // from dab_width and would hit the wrong pixels on a mask of another width.
    mask.fit_to_render_size();
    mask.prepare_texture();
    kvn_bitmask_painter& painter = the_dab_rig.editor->bitmask_painter();
    painter.set_tool(kvn_bitmask_painter::tool_brush);
    painter.pen().size = dab_size;
    painter.pen().weight = 50;
    painter.pen().sharpness = 10;
    return true;
}

// Undoes the set-up from the users down to what they use: the editor goes while its services, the
// registry, the undo history and the GL context still exist, and the window closes last.
void tear_down_dab_rig() {
    the_dab_rig.editor.destroy_target();
    the_dab_rig.services.widgets = nullptr;
    the_dab_rig.registry.reset();
    the_dab_rig.services.store.reset();
    // Takes the history out of the application context before it is freed, so the context is not
    // left with a dangling pointer. The cast gives the null pointer the type install needs.
    kvn_app_context::current().install(static_cast<kvn_undo_history*>(nullptr));
    the_dab_rig.undo_history.reset();
    the_dab_rig.window.close();
}

// The dab's centre walks across the mask, so no run paints only one spot.
int dab_step = 0;
// Both benchmarks advance the same counter, through 64 places. As 7 and 64 share no factor, v also
// takes 64 different values before it repeats. u stays in 0.2 .. 0.79 and v in 0.3 .. 0.69, which
// keeps a 400-pixel square inside the mask: x runs from 184 to 1718 at most and y from 124 to 949.
// Step 1 gives u = 0.209 and v = 0.344.
std::pair<double, double> next_dab_centre() {
    dab_step = (dab_step + 1) % 64;
    return {0.2 + 0.6 * dab_step / 64.0, 0.3 + 0.4 * ((dab_step * 7) % 64) / 64.0};
}

void paint_one_dab() {
    kvn_bitmask_painter& painter = the_dab_rig.editor->bitmask_painter();
    const auto [u, v] = next_dab_centre();
    painter.set_cursor_mask_position(u, v);
    painter.paint_dab();
    the_dab_rig.editor->bitmask().prepare_texture();
    // GL may queue the work and return early; waiting here puts the upload's whole cost inside the
    // timed run.
    glFinish();
}

// The same square written by a plain loop, then uploaded as the dab is.
void write_one_square() {
    // There is no clipping, since the centres from next_dab_centre never bring the square to an
    // edge. At step 1 the centre is (402, 371.25), so the square starts at x0 = 202, y0 = 171.
    kvn_bitmask& mask = the_dab_rig.editor->bitmask();
    const auto [u, v] = next_dab_centre();
    const int x0 = static_cast<int>(dab_width * u - dab_size * 0.5);
    const int y0 = static_cast<int>(dab_height * v - dab_size * 0.5);
    std::uint8_t* pixels = mask.pixels().data();
    // The largest step, 63, gives 189, so the value fits a byte, and it differs from one step to
    // the next.
    const auto value = static_cast<std::uint8_t>(dab_step * 3);
    for (int y = y0; y < y0 + dab_size; ++y) {
        std::uint8_t* row = pixels + (static_cast<std::size_t>(y) * dab_width + static_cast<std::size_t>(x0)) * 4u;
        for (int x = 0; x < dab_size; ++x) {
            // Three of the pixel's four bytes are written; the fourth keeps what it had.
            row[x * 4] = value;
            row[x * 4 + 1] = value;
            row[x * 4 + 2] = value;
        }
    }
    mask.upload_region({x0, y0, dab_size, dab_size});
    mask.prepare_texture();
    glFinish();
}

std::map<std::string, std::vector<double>> dab_seconds;

// Runs three times untimed, so first-use costs stay out of the figure, then times the whole loop
// with its own clock. Each call adds one average to dab_seconds, so five repetitions leave five
// values under the name for the median.
void measure_dab(benchmark::State& state, const std::string& name, void (*run)()) {
    for (int i = 0; i < 3; ++i) run();
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) run();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    dab_seconds[name].push_back(took.count() / static_cast<double>(state.iterations()));
}

void bm_brush_dab(benchmark::State& state) { measure_dab(state, "dab", paint_one_dab); }
void bm_written_square(benchmark::State& state) { measure_dab(state, "loop", write_one_square); }

int report_dab_goal() {
    const auto dab = dab_seconds.find("dab");
    const auto loop = dab_seconds.find("loop");
    // A benchmark that a command-line filter left out has no entry, and without both figures the
    // goal counts as not met.
    if (dab == dab_seconds.end() || loop == dab_seconds.end()) return 1;
    const double ratio = bench_median(dab->second) / bench_median(loop->second);
    const bool met = ratio <= 2.0;
    std::printf(
        "\n%s  Brush dab of %d with its upload %.3f ms against the written square %.3f ms, ratio %.2f (goal <= 2)\n",
        met ? "PASS" : "FAIL", dab_size, bench_median(dab->second) * 1000.0, bench_median(loop->second) * 1000.0,
        ratio);
    return met ? 0 : 1;
}

}  // namespace

// With a fixed count the library does not call the function with smaller trial counts first, so
// each entry in dab_seconds is a full repetition of 50 runs.
constexpr int dabs_a_run = 50;
BENCHMARK(bm_brush_dab)->Iterations(dabs_a_run)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(bm_written_square)->Iterations(dabs_a_run)->UseRealTime()->Unit(benchmark::kMillisecond);

// Exit codes: 0 when the goal is met, 1 when it is missed or a figure is lacking, 2 when the
// set-up fails. The throw-away home comes before everything else because the settings path is
// taken from it later.
int main(int argc, char** argv) {
    throwaway_home home("kvn_bitmask_dab_bench");
    if (!home.ok()) {
        std::fprintf(stderr, "bitmask_dab_bench: no temporary folder for the settings\n");
        return 2;
    }
    if (!start_bench_toolkit(argc, argv, "bitmask_dab_bench")) return 2;
    if (!set_up_dab_rig()) {
        std::fprintf(stderr, "bitmask_dab_bench: no GL context\n");
        return 2;
    }
    std::printf("renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const int failures = report_dab_goal();
    tear_down_dab_rig();
    wxEntryCleanup();
    return failures;
}
