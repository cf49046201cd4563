// The keystone editor's two views with an 8 x 8 grid (64 elements) drawn in
// one ImGui frame over a 1280 x 720 canvas, the pointer over the mapping
// view (every shown element's mesh is drawn once more in its picking
// colour and the id under the pointer read back) against the pointer
// outside both views (no picking). Each frame ends with glFinish.
//
// Goal: with the pointer over the mapping view at most 1.5 x the frame
// without picking; the summary prints the ratio of the medians. Run under
// Xvfb with LIBGL_ALWAYS_SOFTWARE=1 (the views read the DPI scale from the
// main frame); on a shared machine compare with several repetitions.
#include <GL/glew.h>

#include <benchmark/benchmark.h>
#include <imgui.h>

#include <cstdio>
#include <memory>
#include <optional>

#include <wx/app.h>
#include <wx/filefn.h>
#include <wx/frame.h>
#include <wx/glcanvas.h>
#include <wx/init.h>

#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_shadow.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/system/kvn_shell_state.h"
#include "foundation/text/kvn_gltext_renderer.h"
#include "keystone/kvn_keystone2.h"
#include "keystone/views/kvn_keystone2_views.h"
#include "kvn_bench_gl_rig.h"
#include "kvn_bench_headless_frames.h"
#include "kvn_bench_home.h"
#include "support/kvn_fake_keystone2_services.h"
#include "widgetkinds/kvn_draggeablearea_navigatable.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_app_context.h"
#include "widgets/undo/kvn_undo_history.h"

namespace {

constexpr int views_bench_width = 1280;
constexpr int views_bench_height = 720;
constexpr int views_bench_grid_side = 8;

struct views_bench_rig {
    kvn_undo_history history;
    gltext_renderer labels;
    kvn_widgetregistry registry;
    kvn_test::fake_keystone2_services services;
    kvn_wptr<kvn_keystone2> editor;
    // Canvas pixels, y up, of the pointer over the mapping view.
    int inside_x = 0;
    int inside_y = 0;

    views_bench_rig() {
        kvn_app_context::current().install(&history);
        kvn_app_context::current().install(&labels);
        services.size = {1920, 1080};
        editor = kvn_wptr<kvn_keystone2>(new kvn_keystone2(services));
        editor->create_grid(views_bench_grid_side, views_bench_grid_side, false, false);
        editor->views().place_views(8.0f);
    }
    ~views_bench_rig() {
        editor.destroy_target();
        kvn_app_context::current().install(static_cast<gltext_renderer*>(nullptr));
        kvn_app_context::current().install(static_cast<kvn_undo_history*>(nullptr));
    }
    views_bench_rig(const views_bench_rig&) = delete;
    views_bench_rig& operator=(const views_bench_rig&) = delete;
};

views_bench_rig* rig = nullptr;
kvn_bench_headless_frames* frames = nullptr;

void views_bench_point_at(int x, int y) {
    kvn_gl_shadow& shadow = gl_shadow();
    shadow.mouse_x = x;
    shadow.mouse_y = views_bench_height - y;
    shadow.mouse_frame = kvn_shell::frame_counter();
}

// The editor filling the canvas's height, with the pointer at (x, y).
void draw_views(int x, int y) {
    views_bench_point_at(x, y);
    set_viewport_int(0, 0, views_bench_width, views_bench_height);
    matrix_mode_projection();
    load_identity_matrix();
    set_ortho(0.0f, 17.0f, 0.0f, 17.0f * views_bench_height / views_bench_width, -1.0f, 1.0f);
    matrix_mode_modelview();
    load_identity_matrix();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The editor's 31 units high fill the canvas's height.
    const float scale = 17.0f * views_bench_height / views_bench_width / 31.0f;
    scale_matrix(scale, scale, 1.0f);
    rig->editor->draw();
    glFinish();
}

void draw_pointer_inside() { draw_views(rig->inside_x, rig->inside_y); }
void draw_pointer_outside() { draw_views(views_bench_width - 1, views_bench_height - 1); }

void BM_ViewsPointerOverMappingView(benchmark::State& state) {
    for (auto _ : state) frames->draw_frame(draw_pointer_inside);
}
void BM_ViewsPointerOutside(benchmark::State& state) {
    for (auto _ : state) frames->draw_frame(draw_pointer_outside);
}
BENCHMARK(BM_ViewsPointerOverMappingView)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ViewsPointerOutside)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    throwaway_home home("kvn_bench_keystone_views");
    if (!home.ok() || !start_bench_toolkit(argc, argv, "kvn_bench_keystone_views")) return 1;
    bench_gl_window window;
    if (!window.open("keystone views")) {
        std::fprintf(stderr, "kvn_bench_keystone_views: no GL context\n");
        return 1;
    }
    if (!wxSetWorkingDirectory(KVN_BENCH_PROGRAM_FOLDER)) {
        std::fprintf(stderr, "kvn_bench_keystone_views: no program folder\n");
        return 1;
    }
    // The frames go to a framebuffer of the canvas's size (the toolkit's
    // window is small), from which the picking reads too.
    GLuint framebuffer = 0;
    GLuint renderbuffers[2] = {0, 0};
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(2, renderbuffers);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, views_bench_width, views_bench_height);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, views_bench_width, views_bench_height);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, renderbuffers[1]);
    kvn_shell::set_canvas_size(views_bench_width, views_bench_height);
    kvn_shell::set_main_windows(window.frame, window.canvas);
    glEnableClientState(GL_VERTEX_ARRAY);
    {
        kvn_bench_headless_frames made_frames("keystone views", views_bench_width, views_bench_height);
        frames = &made_frames;
        auto made = std::make_unique<views_bench_rig>();
        rig = made.get();
        made_frames.draw_frame(draw_pointer_outside);  // the views have a screen rectangle
        const kvn_rect& mapping = rig->editor->views().mapping_view().get_screen_rect();
        rig->inside_x = static_cast<int>((mapping.x1 + mapping.x2) / 2.0f);
        rig->inside_y = static_cast<int>((mapping.y1 + mapping.y2) / 2.0f);
        made_frames.draw_frame(draw_pointer_inside);
        made_frames.draw_frame(draw_pointer_inside);
        if (!rig->editor->get_hovered_element()) std::fprintf(stderr, "kvn_bench_keystone_views: nothing picked\n");
        benchmark::RunSpecifiedBenchmarks();
        std::printf("\n");
        made_frames.report_ratio("64 elements, pointer over the mapping view", draw_pointer_inside, "pointer outside",
                                 draw_pointer_outside, 1.5);
        made.reset();
        rig = nullptr;
        frames = nullptr;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(2, renderbuffers);
    kvn_shell::set_main_windows(nullptr, nullptr);
    kvn_shell::set_canvas_size(0, 0);
    window.close();
    benchmark::Shutdown();
    wxEntryCleanup();
    return 0;
}
