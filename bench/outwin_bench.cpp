// Output windows under Mesa's software renderer (run under Xvfb with
// LIBGL_ALWAYS_SOFTWARE=1): one frame of one to three 1920 x 1080 output
// windows as the frame loop draws it (every window's render_output, then
// every window's swap_output, each handing the shared context back to the
// main canvas) against the least that shows the same picture: on the same
// drawables, the context made current, a clear, one textured quad and the
// swap. Goal: the output windows take at most 1.2 times as long, compared
// by the median over repetitions (--benchmark_repetitions=5, best with
// --benchmark_enable_random_interleaving=true).
#include <GL/glew.h>

#include <benchmark/benchmark.h>

#include "kvn_bench_home.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>

#include "app/kvnGLCanvas.h"
#include "app/kvn_main_canvas_current.h"
#include "app/kvn_shared_gl_context.h"
#include "foundation/config/kvn_config.h"
#include "foundation/system/kvn_shell_state.h"
#include "imgui/backend/kvn_imgui_core.h"
#include "keystone/outputs/kvn_keystone_output_link.h"
#include "outwin/kvn_GLCanvas.h"
#include "outwin/kvn_adl_access.h"
#include "outwin/kvn_output_window_services.h"
#include "outwin/kvn_output_windows.h"
#include "outwin/kvn_outputwindow.h"
#include "outwin/kvn_window_setup_desktop.h"
#include "platform/display/kvn_adl_null_library.h"
#include "render/kvn_render.h"
#include "startup/kvn_startup_flag.h"
#include "widgets/kvn_app_context.h"
#include "widgets/undo/kvn_undo_history.h"

namespace {

constexpr int output_width = 1920;
constexpr int output_height = 1080;
constexpr int warm_up_frames = 5;

void pump() {
    for (int i = 0; i < 20; ++i) {
        wxTheApp->Yield(true);
        wxTheApp->ProcessPendingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The main frame with the main canvas and the mapped output texture.
struct rig {
    // The settings store (config.xml of the bench's home) and the undo history
    // the main canvas is handed; made with the rig.
    std::unique_ptr<kvn_config> config;
    std::unique_ptr<kvn_undo_history> history;
    wxFrame* main_frame = nullptr;
    kvnGLCanvas* main_canvas = nullptr;
    GLuint texture = 0;
};
rig the_rig;

bool set_up_rig() {
    end_startup();
    the_rig.main_frame = new wxFrame(nullptr, wxID_ANY, "kvn outwin bench", wxPoint(0, 0), wxDefaultSize);
    // The canvas sets ImGui up, which reads the main frame's DPI scale.
    kvn_shell::set_main_windows(the_rig.main_frame, nullptr);
    the_rig.config = std::make_unique<kvn_config>(kvn_config::user_file_path());
    the_rig.history = std::make_unique<kvn_undo_history>();
    the_rig.main_canvas =
        new kvnGLCanvas(*the_rig.config, *the_rig.history, the_rig.main_frame, kvnGLCanvas::pixel_format());
    the_rig.main_frame->SetClientSize(200, 150);
    kvn_shell::set_main_windows(the_rig.main_frame, the_rig.main_canvas);
    the_rig.main_frame->Show();
    pump();
    kvn_make_main_canvas_current();
    glewExperimental = GL_TRUE;
    if (glewInit() != GLEW_OK) return false;
    kvn_shell::set_canvas_size(200, 150);
    kvn_shell::advance_frame_counter();  // frames are being drawn
    glEnableClientState(GL_VERTEX_ARRAY);

    std::vector<unsigned char> texels(static_cast<std::size_t>(output_width) * output_height * 4);
    for (int y = 0; y < output_height; ++y) {
        for (int x = 0; x < output_width; ++x) {
            unsigned char* texel = &texels[(static_cast<std::size_t>(y) * output_width + x) * 4];
            texel[0] = static_cast<unsigned char>(x * 255 / output_width);
            texel[1] = static_cast<unsigned char>(y * 255 / output_height);
            texel[2] = static_cast<unsigned char>((x ^ y) & 0xff);
            texel[3] = 255;
        }
    }
    glGenTextures(1, &the_rig.texture);
    glBindTexture(GL_TEXTURE_2D, the_rig.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, output_width, output_height, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

// The program's canvas parts; keys, icon and cursor play no part here. The
// settings store is config.xml of the throw-away home.
class bench_services : public kvn_output_window_services {
public:
    wxGLAttributes pixel_format() override { return kvnGLCanvas::pixel_format(); }
    wxGLContext& shared_gl_context(wxGLCanvas& canvas) override { return kvn_shared_gl_context(canvas); }
    void make_main_canvas_current() override { kvn_make_main_canvas_current(); }
    void release_current_gl_context() override { ::release_current_gl_context(); }
    void key_down(wxKeyEvent&) override {}
    void key_up(wxKeyEvent&) override {}
    wxIcon icon() override { return wxIcon(); }
    wxCursor output_cursor() override { return wxCursor(); }
    wxSize render_size() override { return {output_width, output_height}; }
    // The rig's picture stands for the master output.
    void bind_output_texture(bool) override { glBindTexture(GL_TEXTURE_2D, the_rig.texture); }
    kvn_config& config() override { return store; }
    kvn_modal_dialogs& modal_dialogs() override { return kvn_app_context::current().modal_dialogs(); }

    kvn_config store{kvn_config::user_file_path()};
};

// The output windows object the benchmarks run the frame loop's calls of.
struct output_window_parts {
    bench_services services;
    kvn_system_desktop desktop;
    kvn_adl_null_library adl_library;
    kvn_adl_access adl{adl_library, [](const std::string&) { return kvn_adl_display_settings{}; }};
    kvn_keystone_output_link keystone;
    kvn_output_windows list{services, desktop, adl, keystone};
};
std::unique_ptr<output_window_parts> the_parts;

// Three full-HD output windows made once; a benchmark puts the first
// count of them in the list of output windows for its run.
std::vector<kvn_outputwindow*> all_windows;

void open_all_windows() {
    the_parts = std::make_unique<output_window_parts>();
    for (int i = 0; i < 3; ++i) {
        all_windows.push_back(
            new kvn_outputwindow(the_parts->list, i * 40, i * 40, output_width, output_height, 0, 0, 1, 1, 0));
    }
    pump();
    kvn_make_main_canvas_current();
    for (kvn_outputwindow* window : all_windows) {
        const wxSize size = window->canvas()->GetClientSize();
        std::printf("output window canvas %d x %d\n", size.x, size.y);
    }
}

class output_windows {
public:
    explicit output_windows(int count) {
        for (int i = 0; i < count; ++i) the_parts->list.add(all_windows[i]);
    }
    ~output_windows() {
        for (kvn_outputwindow* window : all_windows) the_parts->list.remove(window);
    }
    output_windows(const output_windows&) = delete;
    output_windows& operator=(const output_windows&) = delete;
};

// Mean time of one frame of each kind and window count, one entry per run
// (repetition) of the benchmark.
std::map<std::pair<std::string, int>, std::vector<double>> frame_seconds;

double median_of(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

template <typename Frame>
void measure(benchmark::State& state, const std::string& kind, Frame frame) {
    const output_windows windows(static_cast<int>(state.range(0)));
    for (int i = 0; i < warm_up_frames; ++i) frame();
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) frame();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    frame_seconds[{kind, static_cast<int>(state.range(0))}].push_back(took.count() /
                                                                      static_cast<double>(state.iterations()));
}

void bm_output_windows(benchmark::State& state) {
    measure(state, "output windows", [] {
        the_parts->list.render();
        the_parts->list.swap();
    });
}

void draw_bare_quad();

void bm_bare_quad(benchmark::State& state) {
    wxGLContext& context = *kvn_shell::shared_gl_context();
    measure(state, "bare quad", [&context] {
        for (kvn_outputwindow* window : the_parts->list.list()) {
            context.SetCurrent(*window->canvas());
            draw_bare_quad();
            window->canvas()->SwapBuffers();
        }
    });
}

// For comparison: each drawable with a context of its own (sharing the
// main context's objects) that never moves to another drawable.
void bm_bare_quad_own_contexts(benchmark::State& state) {
    std::vector<std::unique_ptr<wxGLContext>> contexts;
    measure(state, "bare quad, own contexts", [&contexts] {
        const auto& windows = the_parts->list.list();
        if (contexts.empty()) {
            wxGLContextAttrs attributes;
            attributes.PlatformDefaults().CompatibilityProfile().OGLVersion(3, 2).EndList();
            for (kvn_outputwindow* window : windows) {
                contexts.push_back(
                    std::make_unique<wxGLContext>(window->canvas(), kvn_shell::shared_gl_context(), &attributes));
            }
        }
        for (std::size_t i = 0; i < windows.size(); ++i) {
            contexts[i]->SetCurrent(*windows[i]->canvas());
            draw_bare_quad();
            windows[i]->canvas()->SwapBuffers();
        }
    });
    kvn_make_main_canvas_current();
}

void draw_bare_quad() {
    glViewport(0, 0, output_width, output_height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 1, 0, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, the_rig.texture);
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
    glDisable(GL_TEXTURE_2D);
}

int report_goals() {
    int failures = 0;
    std::printf("\nmedians over the runs of each benchmark:\n");
    for (int count = 1; count <= 3; ++count) {
        const auto ours = frame_seconds.find({"output windows", count});
        const auto bare = frame_seconds.find({"bare quad", count});
        if (ours == frame_seconds.end() || bare == frame_seconds.end()) continue;
        const double our_time = median_of(ours->second);
        const double ratio = our_time / median_of(bare->second);
        const bool pass = ratio <= 1.2;
        failures += pass ? 0 : 1;
        std::printf("%s  %d window(s): %.2f ms against %.2f ms a frame, ratio %.2f (goal <= 1.2)\n",
                    pass ? "PASS" : "FAIL", count, our_time * 1000.0, median_of(bare->second) * 1000.0, ratio);
        const auto own = frame_seconds.find({"bare quad, own contexts", count});
        if (own != frame_seconds.end()) {
            std::printf("      against a context of its own per drawable: %.2f ms, ratio %.2f\n",
                        median_of(own->second) * 1000.0, our_time / median_of(own->second));
        }
    }
    return failures;
}

}  // namespace

BENCHMARK(bm_bare_quad)->DenseRange(1, 3)->ArgName("windows")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(bm_bare_quad_own_contexts)
    ->DenseRange(1, 3)
    ->ArgName("windows")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(bm_output_windows)->DenseRange(1, 3)->ArgName("windows")->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    throwaway_home home("kvn_outwin_bench");
    if (!home.ok()) {
        std::fprintf(stderr, "outwin_bench: no temporary folder for the settings\n");
        return 2;
    }
    // Like the program, work in the program's folder (fonts, skin).
    std::error_code no_folder;
    std::filesystem::current_path(KVN_BENCH_PROGRAM_FOLDER, no_folder);
    if (no_folder) {
        std::fprintf(stderr, "outwin_bench: cannot enter %s\n", KVN_BENCH_PROGRAM_FOLDER);
        return 2;
    }
    // The benchmark library takes its own options first; the toolkit gets
    // the rest.
    benchmark::Initialize(&argc, argv);
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "outwin_bench: no display (run under xvfb-run)\n");
        return 2;
    }
    wxTheApp->CallOnInit();
    if (!set_up_rig()) {
        std::fprintf(stderr, "outwin_bench: no GL context\n");
        return 2;
    }
    open_all_windows();
    std::printf("renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const int failures = report_goals();
    for (kvn_outputwindow* window : all_windows) the_parts->list.add(window);
    the_parts->list.destroy();
    pump();
    the_parts.reset();
    kvn_make_main_canvas_current();
    imgui_shutdown();
    the_rig.main_frame->Destroy();
    pump();
    kvn_shell::set_main_windows(nullptr, nullptr);
    wxEntryCleanup();
    return failures == 0 ? 0 : 1;
}
