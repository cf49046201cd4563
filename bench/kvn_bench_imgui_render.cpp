// The main window's ImGui output: the program's own draw-data renderer
// (imgui_render_draw_data, with its placeholders) against the library's
// OpenGL 2 draw function on the same draw data, about 50 windows of text
// and widgets on a 1920 x 1080 canvas, each iteration finished with
// glFinish. Goal: the program's renderer at most 1.3 x the library's CPU
// time. A third run repeats the program's renderer many times and reports
// the resident memory before and after (it must stay flat).
//
// Needs a display with GLX (run under xvfb-run with Mesa's llvmpipe). On a
// machine shared with other work, compare the two renderers with
// --benchmark_enable_random_interleaving=true and several repetitions, so
// that a changing load does not favour the one measured later.
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <cstdio>
#include <memory>
#include <string>

#include <imgui.h>
#include <imgui_impl_opengl2.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/glcanvas.h>
#include <wx/init.h>

#include "foundation/gl/kvn_gl_shadow.h"
#include "imgui/backend/kvn_imgui_font_texture.h"
#include "imgui/backend/kvn_imgui_render.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_screen_rects.h"

namespace {

constexpr int canvas_width = 1920;
constexpr int canvas_height = 1080;
constexpr int window_count = 50;

// A shown frame with a GL canvas and a current compatibility context.
struct gl_canvas {
    wxFrame* frame = nullptr;
    wxGLCanvas* canvas = nullptr;
    std::unique_ptr<wxGLContext> context;

    bool open() {
        wxGLAttributes display;
        display.PlatformDefaults().RGBA().DoubleBuffer().Depth(24).EndList();
        wxGLContextAttrs attributes;
        attributes.PlatformDefaults().CompatibilityProfile().OGLVersion(3, 2).EndList();
        frame = new wxFrame(nullptr, wxID_ANY, "kvn imgui render bench");
        canvas = new wxGLCanvas(frame, display, wxID_ANY, wxDefaultPosition, wxSize(canvas_width, canvas_height));
        frame->SetClientSize(canvas_width, canvas_height);
        frame->Show();
        for (int i = 0; i < 20; ++i) {
            while (wxTheApp->Pending()) wxTheApp->Dispatch();
            wxTheApp->ProcessPendingEvents();
            usleep(5000);
        }
        context = std::make_unique<wxGLContext>(canvas, nullptr, &attributes);
        if (!context->IsOK() || !context->SetCurrent(*canvas)) return false;
        glewExperimental = GL_TRUE;
        return glewInit() == GLEW_OK;
    }
};

// One ImGui frame of about 50 windows with text and widgets; its draw data
// stays valid until the next NewFrame, which never comes.
void build_frame() {
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(canvas_width, canvas_height);
    io.DeltaTime = 1.0f / 60.0f;
    imgui_create_font_texture();
    static float values[window_count] = {};
    static bool checks[window_count] = {};
    ImGui::NewFrame();
    for (int w = 0; w < window_count; ++w) {
        const std::string name = "Panel " + std::to_string(w);
        ImGui::SetNextWindowPos(ImVec2(static_cast<float>((w % 10) * 190), static_cast<float>((w / 10) * 210)));
        ImGui::SetNextWindowSize(ImVec2(220, 240));
        ImGui::Begin(name.c_str());
        for (int line = 0; line < 4; ++line) ImGui::Text("Layer %d clip %d: playing at 100 %%", w, line);
        ImGui::Button("Play");
        ImGui::SameLine();
        ImGui::Button("Stop");
        ImGui::SliderFloat("Opacity", &values[w], 0.0f, 1.0f);
        ImGui::Checkbox("Loop", &checks[w]);
        ImGui::ProgressBar(0.4f);
        ImGui::Separator();
        ImGui::BulletText("Output %d", w);
        ImGui::End();
    }
    ImGui::Render();
}

long resident_kb() {
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void bm_kvn_render(benchmark::State& state) {
    ImDrawData* draw_data = ImGui::GetDrawData();
    for (auto _ : state) {
        reset_screen_rects();
        imgui_render_draw_data(draw_data);
        glFinish();
    }
    state.counters["placeholders"] = static_cast<double>(imgui_placeholder_widgets().size());
    state.counters["draw_lists"] = draw_data->CmdListsCount;
}

void bm_library_render(benchmark::State& state) {
    ImDrawData* draw_data = ImGui::GetDrawData();
    for (auto _ : state) {
        ImGui_ImplOpenGL2_RenderDrawData(draw_data);
        glFinish();
    }
    // The library's draw function leaves the vertex array off; the program
    // keeps it on.
    glEnableClientState(GL_VERTEX_ARRAY);
}

void bm_kvn_render_memory(benchmark::State& state) {
    ImDrawData* draw_data = ImGui::GetDrawData();
    const long before = resident_kb();
    for (auto _ : state) {
        reset_screen_rects();
        imgui_render_draw_data(draw_data);
        glFinish();
    }
    const long after = resident_kb();
    state.counters["rss_before_kb"] = static_cast<double>(before);
    state.counters["rss_after_kb"] = static_cast<double>(after);
    state.counters["rss_growth_kb"] = static_cast<double>(after - before);
}

BENCHMARK(bm_kvn_render)->Unit(benchmark::kMicrosecond);
BENCHMARK(bm_library_render)->Unit(benchmark::kMicrosecond);
BENCHMARK(bm_kvn_render_memory)->Iterations(300)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    wxApp::SetInstance(new wxApp);
    int wx_argc = 0;
    if (!wxEntryStart(wx_argc, static_cast<wxChar**>(nullptr)) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "no display: run under xvfb-run\n");
        return 1;
    }
    {
        gl_canvas window;
        if (!window.open()) {
            std::fprintf(stderr, "no GL 3.2 compatibility context\n");
            return 1;
        }
        gl_shadow() = kvn_gl_shadow{};
        glEnableClientState(GL_VERTEX_ARRAY);
        auto registry = std::make_unique<kvn_widgetregistry>();
        ImGui::CreateContext();
        build_frame();
        benchmark::RunSpecifiedBenchmarks();
        imgui_placeholder_widgets().clear();
        imgui_destroy_font_texture();
        ImGui::DestroyContext();
        registry.reset();
        window.context.reset();
        window.frame->Destroy();
    }
    wxEntryCleanup();
    benchmark::Shutdown();
    return 0;
}
