// One effect pass at 1920 x 1080 under Mesa's software renderer (run under
// Xvfb with LIBGL_ALWAYS_SOFTWARE=1): the effect manager renders the input
// texture through a one-texture pack (made here) for the master output,
// against, in the same run, a hand-written program with the same fetch
// drawn into a texture of its own. Each pass ends with glFinish. Goal: the
// manager's pass takes at most 1.2 times as long (medians over
// repetitions; --benchmark_repetitions=5 on an otherwise idle machine). In
// steady state a pass asks GL for no uniform location and takes no new
// texture into the pool; the run reports both.
#include <GL/glew.h>

#include <benchmark/benchmark.h>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/config/kvn_config.h"
#include "foundation/desktop/kvn_toolkit_dialogs.h"
#include "kvn_bench_gl_rig.h"
#include "kvn_bench_home.h"
#include "media/textures/kvn_texture_pool.h"
#include "media/textures/kvn_texture_pool_store.h"
#include "render/kvn_effect_environment.h"
#include "render/kvn_effectmanager.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_button.h"

namespace {

// Both benchmark functions go through one timing routine, which runs untimed passes, times the
// loop and files the result in globals that report_goal compares once the runs are over. The GL
// objects, the effect manager and its owner sit in one global rig, because a benchmark function
// receives only its state. main fills the rig after a GL context is open and empties it before
// that context closes. Both sides draw at this size, so the ratio compares equal numbers of
// pixels.
constexpr int pass_width = 1920;
constexpr int pass_height = 1080;
constexpr int warm_up_passes = 3;

// Used by the pack and by the hand-written program alike. The gl_ built-ins take matrices and
// texture coordinates from fixed-function state, so a compatibility context is needed.
const char* const effects_bench_vertex =
    "#version 130\n"
    "void main() {\n"
    "    gl_TexCoord[0] = gl_MultiTexCoord0;\n"
    "    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;\n"
    "}\n";

// The sampler's name is a parameter because the pack and the hand-written program name theirs
// differently while the arithmetic must stay the same. Colours 0..1 become 0.25..0.75, so a black
// texel still gives 0.25, and alpha is forced to 1.
const std::string effects_bench_fragment(const char* sampler) {
    return std::string("#version 130\nuniform sampler2D ") + sampler + ";\nvoid main() {\n    vec4 c = texture2D(" +
           sampler + ", gl_TexCoord[0].st);\n    gl_FragColor = vec4(c.rgb * 0.5 + 0.25, 1.0);\n}\n";
}

// The render size; no master output.
class effects_bench_environment : public kvn_effect_environment {
public:
    std::pair<int, int> render_size() override { return {pass_width, pass_height}; }
    GLuint output_texture_delayed(int /*delay*/) override { return 0; }
    float output_luminance_average() override { return 0.0f; }
};

// An owner of the master output's kind.
class effects_bench_owner : public kvn_button {
public:
    int get_type_id() const override { return 8; }
};

// GL's uniform location answers, counted.
int uniform_lookups = 0;
PFNGLGETUNIFORMLOCATIONPROC real_get_uniform_location = nullptr;
// Matches the signature and calling convention of GL's own function, so it can stand in GLEW's
// pointer. real_get_uniform_location must be set before the first call.
GLint GLAPIENTRY counting_get_uniform_location(GLuint program, const GLchar* name) {
    ++uniform_lookups;
    return real_get_uniform_location(program, name);
}

struct effects_rig {
    bench_gl_window window;
    GLuint input = 0;
    GLuint hand_output = 0;
    GLuint hand_program = 0;
    GLuint framebuffer = 0;
    std::vector<std::unique_ptr<kvn_glslproxy>> proxies;
    std::unique_ptr<kvn_effectmanager> manager;
    // Not owned by this struct: main creates the widget with new and ends it through
    // destroy_target.
    effects_bench_owner* owner = nullptr;
};

effects_rig the_rig;
// Seconds per pass, one entry for each call of measure, under "manager" or "hand-written".
std::map<std::string, std::vector<double>> pass_seconds;
// The largest values over the manager's runs. -1 means nothing was measured; report_goal accepts
// only 0, so an unmeasured run cannot pass.
int steady_lookups = -1;
std::int64_t steady_pool_growth = -1;

void write_bench_pack(const std::filesystem::path& path) {
    wxFFileOutputStream file(wxString::FromUTF8(path.string()));
    wxZipOutputStream zip(file);
    const std::string fragment = effects_bench_fragment("kvn_tex_plus_0_kvn");
    for (const auto& [name, text] : {std::pair<std::string, std::string>{"effects/pass.kvv", effects_bench_vertex},
                                     {"effects/pass.kvf", fragment}}) {
        zip.PutNextEntry(name);
        zip.Write(text.data(), text.size());
    }
    // Closing writes the zip's central directory, which readers need to find the entries. The file
    // stream is declared first and is therefore still open here.
    zip.Close();
}

// "Pass" is the effect main has already made sure of. A pass that is not applied only prints a
// message; the run goes on.
void manager_pass() {
    const int out = the_rig.manager->renderWithFx(nullptr, the_rig.input, "Pass", kvn_wptr<kvn_widget>(the_rig.owner),
                                                  pass_width, pass_height);
    if (!kvn_effect_renderer::is_applied(out)) std::fprintf(stderr, "effects_bench: the pass drew nothing\n");
    // GL may queue commands, so waiting here keeps the rendering itself inside the measured time.
    glFinish();
    // What the media cache's per-frame update does: one-frame textures go
    // back to the pool.
    release_pooled_textures_with_tag(kvn_texture_usage::one_frame);
}

// Sets target, viewport, matrices and program anew on each pass instead of relying on what an
// earlier pass left bound.
void hand_written_pass() {
    glBindFramebuffer(GL_FRAMEBUFFER, the_rig.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, the_rig.hand_output, 0);
    glViewport(0, 0, pass_width, pass_height);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Maps the unit square to the whole viewport, so each corner below serves as position and
    // texture coordinate at once: (1, 1) lands on the corner at 1920, 1080, and the input is
    // sampled one texel per pixel.
    glOrtho(0, 1, 0, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glUseProgram(the_rig.hand_program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, the_rig.input);
    // This lookup also goes through the counter, but measure keeps the count for the manager only,
    // so it does not affect the steady-state goal.
    glUniform1i(glGetUniformLocation(the_rig.hand_program, "picture"), 0);
    glBegin(GL_TRIANGLE_FAN);
    glTexCoord2f(0, 0);
    glVertex2f(0, 0);
    glTexCoord2f(1, 0);
    glVertex2f(1, 0);
    glTexCoord2f(1, 1);
    glVertex2f(1, 1);
    glTexCoord2f(0, 1);
    glVertex2f(0, 1);
    glEnd();
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glFinish();
}

void measure(benchmark::State& state, bool manager) {
    for (int i = 0; i < warm_up_passes; ++i) manager ? manager_pass() : hand_written_pass();
    // Read after the warm-up, so lookups and textures that only the first passes need are left out
    // of the differences.
    const int lookups_before = uniform_lookups;
    const std::int64_t pool_before = pooled_texture_bytes();
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) manager ? manager_pass() : hand_written_pass();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    // The time spans the whole loop: 0.4 s over 20 passes is filed as 0.02 s.
    pass_seconds[manager ? "manager" : "hand-written"].push_back(took.count() /
                                                                 static_cast<double>(state.iterations()));
    if (manager) {
        // Keeps the worst repetition: differences of 0, 3 and 0 leave 3, and the goal is missed.
        steady_lookups = std::max(steady_lookups, uniform_lookups - lookups_before);
        steady_pool_growth = std::max(steady_pool_growth, pooled_texture_bytes() - pool_before);
    }
}

void bm_effect_manager(benchmark::State& state) { measure(state, true); }
void bm_hand_written(benchmark::State& state) { measure(state, false); }

// Returns the number of missed goals, 0 to 2, which main passes on as the exit code. Without
// results for both sides, as when a filter leaves one out, there is no ratio and it returns 1.
int report_goal() {
    const auto ours = pass_seconds.find("manager");
    const auto theirs = pass_seconds.find("hand-written");
    if (ours == pass_seconds.end() || theirs == pass_seconds.end()) return 1;
    const double ratio = bench_median(ours->second) / bench_median(theirs->second);
    const bool fast = ratio <= 1.2;
    const bool steady = steady_lookups == 0 && steady_pool_growth == 0;
    std::printf(
        "\n%s  one pass at %d x %d: effect manager %.2f ms against hand-written %.2f ms, ratio %.2f (goal <= 1.2)\n"
        "%s  steady state: %d uniform lookups, pool grew by %lld bytes (goal: none)\n",
        fast ? "PASS" : "FAIL", pass_width, pass_height, bench_median(ours->second) * 1000.0,
        bench_median(theirs->second) * 1000.0, ratio, steady ? "PASS" : "FAIL", steady_lookups,
        static_cast<long long>(steady_pool_growth));
    return (fast ? 0 : 1) + (steady ? 0 : 1);
}

}  // namespace

// A fixed number of passes a run: no sizing runs mix into the medians.
constexpr int passes_a_run = 20;
BENCHMARK(bm_effect_manager)->Iterations(passes_a_run)->Unit(benchmark::kMillisecond);
BENCHMARK(bm_hand_written)->Iterations(passes_a_run)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    const throwaway_home home("kvn_effects_bench");
    if (!home.ok()) return 2;
    if (!start_bench_toolkit(argc, argv, "effects_bench")) return 2;
    if (!the_rig.window.open("kvn effects bench")) {
        std::fprintf(stderr, "effects_bench: no GL context\n");
        return 2;
    }
    std::printf("renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    real_get_uniform_location = glGetUniformLocation;
    // GLEW reaches this function through a pointer variable, so the assignment redirects later
    // calls made through GLEW, the manager's included. It has to follow the opening of the window,
    // since the pointer saved above must already be the real one.
    glGetUniformLocation = counting_get_uniform_location;
    // The throw-away home is HOME now.
    const std::filesystem::path effects = std::filesystem::path(std::getenv("HOME")) / "kvn_effects_bench";
    std::filesystem::create_directories(effects);
    // Written before the manager is created on this folder; the file's base name is the effect
    // name asked for below.
    write_bench_pack(effects / "Pass.fxpack");
    int failures = 0;
    {
        // The inner scope ends before the window closes, so these objects are destroyed while the
        // GL context exists, in reverse order: the registration goes before its pool.
        kvn_texture_pool_store pool;
        const kvn_texture_pool_registration pool_registration(pool);
        create_shared_textures();
        glEnableClientState(GL_VERTEX_ARRAY);
        kvn_config config{kvn_config::user_file_path()};
        kvn_widgetregistry registry;
        effects_bench_environment environment;
        kvn_toolkit_dialogs dialogs;
        the_rig.input = make_bench_gradient_texture(pass_width, pass_height, 0);
        the_rig.hand_output = make_bench_texture(pass_width, pass_height, nullptr);
        glGenFramebuffers(1, &the_rig.framebuffer);
        the_rig.hand_program = build_bench_program(the_rig.proxies, effects_bench_vertex,
                                                   effects_bench_fragment("picture"), "hand-written pass");
        the_rig.manager = std::make_unique<kvn_effectmanager>(wxString::FromUTF8(effects.string()) + "/", environment,
                                                              dialogs, config);
        the_rig.owner = new effects_bench_owner();
        // Building the effect here keeps that work out of the measured passes.
        if (!the_rig.hand_program || !the_rig.manager->ensure_effect("Pass")) {
            std::fprintf(stderr, "effects_bench: a program did not build\n");
            return 2;
        }
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        failures = report_goal();
        // The order matters: the owner's parameters are dropped while the owner exists, and the
        // manager goes before the environment, dialogs and settings it was given, which are local
        // to this scope.
        the_rig.manager->drop_owner_parameters(kvn_wptr<kvn_widget>(the_rig.owner));
        the_rig.manager.reset();
        kvn_wptr<kvn_widget>(the_rig.owner).destroy_target();
        // The rig is global, so without this the proxies would live until after main, when the
        // context is gone.
        the_rig.proxies.clear();
        glDeleteTextures(1, &the_rig.input);
        glDeleteTextures(1, &the_rig.hand_output);
        glDeleteFramebuffers(1, &the_rig.framebuffer);
        clear_texture_pool();
    }
    glGetUniformLocation = real_get_uniform_location;
    the_rig.window.close();
    wxEntryCleanup();
    return failures;
}
