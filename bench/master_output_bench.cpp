// The master output's GL work for one frame at 1920 x 1080 under Mesa's
// software renderer (run under Xvfb with LIBGL_ALWAYS_SOFTWARE=1), with 2
// and with 8 tracks of one layer each: every track composes its layer
// with the program the track generates from the shipped "normal" layer
// mode, the master output mixes the tracks with the composition program it
// generates from the shipped wipe modes (all tracks on "fade"), and the
// composed output is copied into the mapped output. Against it, in the
// same run, hand-written shaders doing the same texture fetches and the
// same arithmetic in the same passes. Each frame ends with glFinish.
// Goal: the generated programs take at most 1.25 times as long (medians
// over repetitions; --benchmark_repetitions=5 on an otherwise idle machine,
// the software renderer draws on every core).
#include <GL/glew.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/init.h>

#include "clips/tracks/kvn_track_shader_source.h"
#include "clips/tracks/kvn_track_snippets.h"
#include "foundation/glsl/kvn_glslproxy.h"
#include "kvn_bench_gl_rig.h"
#include "kvn_bench_home.h"
#include "render/kvn_render_composition_source.h"

namespace {

constexpr int output_width = 1920;
constexpr int output_height = 1080;
// Sizes the arrays in rig and is the larger of the two measured track counts. The mix binds track
// i to texture unit i, so 8 tracks take units 0 to 7; a larger value needs that many units in the
// fragment stage.
constexpr int most_tracks = 8;
// Drawn at the start of every run before the clock starts, so that first-use costs stay out of the
// few counted frames.
constexpr int warm_up_frames = 3;

// The placement matrix is identity in this bench, but the multiplication stays so that the vertex
// work matches the generated program, which is handed the same matrix.
const char* const hand_track_vertex =
    "#version 120\n"
    "uniform mat4 placement;\n"
    "varying vec2 at;\n"
    "void main() {\n"
    "  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;\n"
    "  at = (placement * gl_MultiTexCoord0).xy;\n"
    "}\n";

const char* const hand_track_fragment =
    "#version 120\n"
    "uniform sampler2D layer;\n"
    "uniform float opacity;\n"
    "varying vec2 at;\n"
    "void main() {\n"
    "  vec4 texel = texture2D(layer, at);\n"
    "  gl_FragColor = vec4(texel.rgb * texel.a * opacity, 1.0);\n"
    "}\n";

const char* const hand_mix_vertex =
    "#version 120\n"
    "varying vec2 at;\n"
    "void main() {\n"
    "  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;\n"
    "  gl_FrontColor = gl_Color;\n"
    "  at = gl_MultiTexCoord0.xy;\n"
    "}\n";

// Unrolls the sum into one line per track, with literal indices instead of a GLSL loop. For 2
// tracks the body adds track[0] times fader[0], then track[1] times fader[1], and both arrays are
// declared with size 2.
std::string hand_mix_fragment(int tracks) {
    std::string text = "#version 120\nuniform sampler2D track[" + std::to_string(tracks) + "];\nuniform float fader[" +
                       std::to_string(tracks) + "];\nvarying vec2 at;\nvoid main() {\n  vec4 sum = vec4(0.0);\n";
    for (int i = 0; i < tracks; ++i) {
        const std::string n = std::to_string(i);
        text += "  sum += texture2D(track[" + n + "], at) * fader[" + n + "];\n";
    }
    return text + "  gl_FragColor = gl_Color * sum;\n}\n";
}

// Plain program ids that delete nothing when destroyed. Zero stands for a program that could not
// be built, which is what set_up_rig tests for.
struct program_pair {
    GLuint track = 0;
    GLuint mix = 0;
};

// Everything that lives across benchmark runs. The GL names are only valid between set_up_rig
// opening the window and main closing it, so main deletes them by hand; this struct's destructor
// would run after main has returned.
struct rig {
    bench_gl_window window;
    GLuint layers[most_tracks] = {};
    GLuint track_targets[most_tracks] = {};
    GLuint output = 0;
    GLuint mapped = 0;
    GLuint framebuffer = 0;
    // Keyed by track count, with entries for 2 and 8. The mix program differs per count, while
    // both entries share one track program.
    std::map<int, program_pair> generated;
    std::map<int, program_pair> hand_written;
    std::vector<std::unique_ptr<kvn_glslproxy>> proxies;
};
rig the_rig;

// The window has to open first, because every GL call after it needs a current context. Returns
// false if the window or any of the six programs fails.
bool set_up_rig(const std::vector<std::string>& layer_mode_code, const std::string& wipe_source) {
    if (!the_rig.window.open("kvn master output bench")) return false;

    // All eight layers and targets are made up front; a 2-track frame uses just the first two.
    for (int i = 0; i < most_tracks; ++i) {
        the_rig.layers[i] = make_bench_gradient_texture(output_width, output_height, i);
        the_rig.track_targets[i] = make_bench_texture(output_width, output_height, nullptr);
    }
    the_rig.output = make_bench_texture(output_width, output_height, nullptr);
    the_rig.mapped = make_bench_texture(output_width, output_height, nullptr);
    glGenFramebuffers(1, &the_rig.framebuffer);

    // A track pass draws one track's single layer whatever the number of tracks, so one program of
    // each kind serves both counts.
    const kvn_shader_texts track_texts = track_composition_source(1, {{0, 0}}, layer_mode_code);
    const GLuint generated_track =
        build_bench_program(the_rig.proxies, track_texts.vertex, track_texts.fragment, "track::compile");
    const GLuint hand_track =
        build_bench_program(the_rig.proxies, hand_track_vertex, hand_track_fragment, "hand-written track");
    // The wipe list has one "fade" per track, so its length sets how many tracks the generated mix
    // reads. These counts must cover every Arg registered below.
    for (int tracks : {2, most_tracks}) {
        const kvn_shader_texts mix = composition_source(std::vector<std::string>(tracks, "fade"), wipe_source);
        the_rig.generated[tracks] = {
            generated_track, build_bench_program(the_rig.proxies, mix.vertex, mix.fragment, "kvn_render::compile")};
        the_rig.hand_written[tracks] = {hand_track, build_bench_program(the_rig.proxies, hand_mix_vertex,
                                                                        hand_mix_fragment(tracks), "hand-written mix")};
        if (!the_rig.generated[tracks].mix || !the_rig.hand_written[tracks].mix) return false;
    }
    return generated_track && hand_track;
}

// The names each kind of program gives its uniforms.
struct uniform_names {
    const char* layer;
    const char* opacity;
    const char* placement;
    // The lambdas capture nothing, so they convert to plain function pointers. For track 3 the
    // generated name is TSAMP3 and the hand-written one track[3].
    std::string (*track)(int i);
    std::string (*fader)(int i);
    bool size_uniform;
};

// These must match the names the source generators emit. For an unknown name glGetUniformLocation
// returns -1, and glUniform ignores -1 without an error, so a renamed uniform would leave its
// default in place and the bench would quietly time a different picture.
const uniform_names generated_names{"L0",
                                    "opacityL0",
                                    "tex_mat[0]",
                                    [](int i) { return "TSAMP" + std::to_string(i); },
                                    [](int i) { return "TSTAT" + std::to_string(i); },
                                    true};
const uniform_names hand_names{"layer",
                               "opacity",
                               "placement",
                               [](int i) { return "track[" + std::to_string(i) + "]"; },
                               [](int i) { return "fader[" + std::to_string(i) + "]"; },
                               false};

// Corners at -1 and 1 fill the viewport as long as the modelview and projection matrices are
// identity, since the vertex shaders multiply by them.
void draw_unit_quad() {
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
}

// Swaps the colour attachment of the one framebuffer that draw_frame has bound. The caller sets
// the program, textures and viewport beforehand; one viewport suits every target because they
// share a size. The target must not also be the texture being sampled.
void render_into(GLuint target) {
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    draw_unit_quad();
}

// One frame: the track passes, the mix, the mapped copy; ended by glFinish.
void draw_frame(const program_pair& programs, const uniform_names& names, int tracks) {
    const GLfloat identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    glBindFramebuffer(GL_FRAMEBUFFER, the_rig.framebuffer);
    glViewport(0, 0, output_width, output_height);
    // glUniform acts on the program in use, so this has to come before the uniforms below.
    // Locations are looked up anew each frame for both kinds of program, which keeps that cost
    // equal on both sides.
    glUseProgram(programs.track);
    glUniform1i(glGetUniformLocation(programs.track, names.layer), 0);
    glUniformMatrix4fv(glGetUniformLocation(programs.track, names.placement), 1, GL_FALSE, identity);
    glActiveTexture(GL_TEXTURE0);
    for (int i = 0; i < tracks; ++i) {
        // Opacity runs from 0.5 for track 0 to 0.85 for track 7.
        glUniform1f(glGetUniformLocation(programs.track, names.opacity), 0.5f + 0.05f * static_cast<float>(i));
        glBindTexture(GL_TEXTURE_2D, the_rig.layers[i]);
        render_into(the_rig.track_targets[i]);
    }
    glUseProgram(programs.mix);
    if (names.size_uniform) {
        glUniform2f(glGetUniformLocation(programs.mix, "framebuffer_size"), static_cast<float>(output_width),
                    static_cast<float>(output_height));
    }
    // The sampler uniform takes the unit number i, not the texture's id. Each track target was
    // finished as a render target in the loop above and is only read from here on.
    for (int i = 0; i < tracks; ++i) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
        glBindTexture(GL_TEXTURE_2D, the_rig.track_targets[i]);
        glUniform1i(glGetUniformLocation(programs.mix, names.track(i).c_str()), i);
        glUniform1f(glGetUniformLocation(programs.mix, names.fader(i).c_str()), 1.0f);
    }
    // White is neutral in both later passes: the hand-written mix multiplies by gl_Color, and the
    // fixed-function copy modulates the texture with the current colour by default.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    render_into(the_rig.output);
    // With no program bound the copy runs through the fixed-function pipeline, which samples only
    // where GL_TEXTURE_2D is enabled. The mix loop left the last track's unit active, so unit 0 is
    // selected before enabling and binding.
    glUseProgram(0);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, the_rig.output);
    render_into(the_rig.mapped);
    glDisable(GL_TEXTURE_2D);
    // Waits until the drawing is done; without it the clock would mostly measure the queueing of
    // commands.
    glFinish();
}

// One mean frame time per run, under keys such as "generated 2". measure writes these keys and
// report_goal rebuilds them, so both spellings must stay in step.
std::map<std::string, std::vector<double>> frame_seconds;

void measure(benchmark::State& state, bool generated) {
    const int tracks = static_cast<int>(state.range(0));
    // Indexing a map adds an empty pair for an unknown key, so a track count that set_up_rig did
    // not build would draw with program 0.
    const program_pair& programs = generated ? the_rig.generated[tracks] : the_rig.hand_written[tracks];
    const uniform_names& names = generated ? generated_names : hand_names;
    for (int i = 0; i < warm_up_frames; ++i) draw_frame(programs, names, tracks);
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) draw_frame(programs, names, tracks);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    frame_seconds[(generated ? "generated " : "hand-written ") + std::to_string(tracks)].push_back(
        took.count() / static_cast<double>(state.iterations()));
}

void bm_generated(benchmark::State& state) { measure(state, true); }
void bm_hand_written(benchmark::State& state) { measure(state, false); }

// Returns how many track counts missed the goal, which main passes on as the exit status.
int report_goal() {
    int failures = 0;
    std::printf("\nmedians over the runs of each benchmark:\n");
    for (int tracks : {2, most_tracks}) {
        const auto ours = frame_seconds.find("generated " + std::to_string(tracks));
        const auto theirs = frame_seconds.find("hand-written " + std::to_string(tracks));
        // A benchmark left out by a command-line filter has no times; its track count is skipped
        // and does not count as a failure.
        if (ours == frame_seconds.end() || theirs == frame_seconds.end()) continue;
        // A ratio of exactly 1.25 still passes, for example 50 ms against 40 ms.
        const double ratio = bench_median(ours->second) / bench_median(theirs->second);
        const bool pass = ratio <= 1.25;
        failures += pass ? 0 : 1;
        std::printf(
            "%s  %d tracks at %d x %d: generated %.2f ms against hand-written %.2f ms a frame, ratio %.2f "
            "(goal <= 1.25)\n",
            pass ? "PASS" : "FAIL", tracks, output_width, output_height, bench_median(ours->second) * 1000.0,
            bench_median(theirs->second) * 1000.0, ratio);
    }
    return failures;
}

}  // namespace

// A fixed number of frames a run: no sizing runs mix into the medians.
constexpr int frames_a_run = 10;
// Wall time is reported because the software renderer works on several threads, which the calling
// thread's CPU time would not show.
BENCHMARK(bm_generated)
    ->Arg(2)
    ->Arg(most_tracks)
    ->Iterations(frames_a_run)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(bm_hand_written)
    ->Arg(2)
    ->Arg(most_tracks)
    ->Iterations(frames_a_run)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    throwaway_home home("kvn_master_output_bench");
    if (!home.ok()) {
        std::fprintf(stderr, "master_output_bench: no temporary folder for the settings\n");
        return 2;
    }
    // Read before the toolkit starts, so missing mode files end the run before any window opens.
    // An empty layer mode list counts as missing too, as the track program is generated from it.
    const auto layer_modes = read_layer_modes(KVN_BENCH_PROGRAM_FOLDER "/layer-wipe-track/layermodes.txt");
    const auto wipe_modes = read_wipe_modes(KVN_BENCH_PROGRAM_FOLDER "/layer-wipe-track/wipemodes.txt");
    if (!layer_modes || layer_modes->layer_mode_code.empty() || !wipe_modes) {
        std::fprintf(stderr, "master_output_bench: no layer or wipe modes in %s/layer-wipe-track\n",
                     KVN_BENCH_PROGRAM_FOLDER);
        return 2;
    }
    if (!start_bench_toolkit(argc, argv, "master_output_bench")) return 2;
    if (!set_up_rig(layer_modes->layer_mode_code, wipe_modes->wipe_source)) {
        std::fprintf(stderr, "master_output_bench: no GL context or program\n");
        return 2;
    }
    std::printf("renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Has to follow the benchmark run, which fills the times it reads.
    const int failures = report_goal();
    // The proxies and GL objects go while the window's context still exists, then the window, then
    // the toolkit.
    the_rig.proxies.clear();
    glDeleteTextures(most_tracks, the_rig.layers);
    glDeleteTextures(most_tracks, the_rig.track_targets);
    glDeleteTextures(1, &the_rig.output);
    glDeleteTextures(1, &the_rig.mapped);
    glDeleteFramebuffers(1, &the_rig.framebuffer);
    the_rig.window.close();
    wxEntryCleanup();
    return failures;
}
