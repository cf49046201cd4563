// One track compositing 8 layers into a 1920 x 1080 texture under Mesa's
// software renderer (run under Xvfb with LIBGL_ALWAYS_SOFTWARE=1): the
// program the track generates from the shipped "normal" layer mode against
// a hand-written shader doing the same texture fetches (each layer at the
// coordinate its own texture matrix gives) and the same alpha-over blends.
// Each frame is one full quad ended by glFinish. Goal: the generated
// program takes at most 1.2 times as long, compared by the median over
// repetitions (--benchmark_repetitions=7, best with
// --benchmark_enable_random_interleaving=true on an otherwise idle
// machine: the software renderer draws on every core). For information, also a shader
// that fetches every layer at one shared coordinate (the least that shows
// the same picture while all layers sit unmoved).
#include <GL/glew.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <wx/app.h>
#include <wx/init.h>

#include "clips/tracks/kvn_track_shader_source.h"
#include "clips/tracks/kvn_track_snippets.h"
#include "foundation/glsl/kvn_glslproxy.h"
#include "kvn_bench_gl_rig.h"
#include "kvn_bench_home.h"

namespace {

// Main prepares one global rig with a window, eight layer textures, an offscreen target and three
// programs, and the benchmarks draw with it. Each benchmark selects its program, sets its uniforms
// and lets a shared routine time the same quad, which files the seconds per frame under the
// program's label. After the runs these times become medians and a verdict, and the verdict
// becomes the exit code. The benchmarks therefore work only between the set-up and the clean-up in
// main.
constexpr int output_width = 1920;
constexpr int output_height = 1080;
constexpr int layer_count = 8;
constexpr int warm_up_frames = 3;

// The matrices are applied once per vertex, and the fragment shader receives eight interpolated
// coordinates, one for each layer.
const char* const hand_vertex =
    "#version 120\n"
    "uniform mat4 placement[8];\n"
    "varying vec2 at[8];\n"
    "void main() {\n"
    "  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;\n"
    "  for (int i = 0; i < 8; ++i) at[i] = (placement[i] * gl_MultiTexCoord0).xy;\n"
    "}\n";

// Layers are blended from 0 up, so layer 7 ends on top. An opaque white texel at opacity 0.5 over
// black gives w = 0.5 and a grey of 0.5. The alpha starts at 1 and stays there, since (1 - 1) * w
// adds nothing.
const char* const hand_fragment =
    "#version 120\n"
    "uniform sampler2D layer[8];\n"
    "uniform float opacity[8];\n"
    "varying vec2 at[8];\n"
    "vec4 over(vec4 below, vec4 texel, float weight) {\n"
    "  float w = texel.a * weight;\n"
    "  return vec4(mix(below.rgb, texel.rgb, w), below.a + (1.0 - below.a) * w);\n"
    "}\n"
    "void main() {\n"
    "  vec4 c = vec4(0.0, 0.0, 0.0, 1.0);\n"
    "  c = over(c, texture2D(layer[0], at[0]), opacity[0]);\n"
    "  c = over(c, texture2D(layer[1], at[1]), opacity[1]);\n"
    "  c = over(c, texture2D(layer[2], at[2]), opacity[2]);\n"
    "  c = over(c, texture2D(layer[3], at[3]), opacity[3]);\n"
    "  c = over(c, texture2D(layer[4], at[4]), opacity[4]);\n"
    "  c = over(c, texture2D(layer[5], at[5]), opacity[5]);\n"
    "  c = over(c, texture2D(layer[6], at[6]), opacity[6]);\n"
    "  c = over(c, texture2D(layer[7], at[7]), opacity[7]);\n"
    "  gl_FragColor = c;\n"
    "}\n";

const char* const shared_vertex =
    "#version 120\n"
    "varying vec2 at;\n"
    "void main() {\n"
    "  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;\n"
    "  at = gl_MultiTexCoord0.xy;\n"
    "}\n";

// The loop holds the same arithmetic as over() in hand_fragment, so a change to the blend belongs
// in both.
const char* const shared_fragment =
    "#version 120\n"
    "uniform sampler2D layer[8];\n"
    "uniform float opacity[8];\n"
    "varying vec2 at;\n"
    "void main() {\n"
    "  vec4 c = vec4(0.0, 0.0, 0.0, 1.0);\n"
    "  for (int i = 0; i < 8; ++i) {\n"
    "    vec4 texel = texture2D(layer[i], at);\n"
    "    float w = texel.a * opacity[i];\n"
    "    c = vec4(mix(c.rgb, texel.rgb, w), c.a + (1.0 - c.a) * w);\n"
    "  }\n"
    "  gl_FragColor = c;\n"
    "}\n";

// The handles stay 0 until set_up_rig fills them. As the rig is global, its destructor runs after
// main, so main has to empty proxies itself while the GL context still exists.
struct rig {
    bench_gl_window window;
    GLuint layers[layer_count] = {};
    GLuint target = 0;
    GLuint framebuffer = 0;
    GLuint generated = 0;
    GLuint hand_written = 0;
    GLuint shared_coordinate = 0;
    std::vector<std::unique_ptr<kvn_glslproxy>> proxies;
};
rig the_rig;

// The window comes first because the GL calls after it need a current context. False means that
// there is no window, the framebuffer is incomplete or one of the programs is 0.
bool set_up_rig(const std::vector<std::string>& layer_mode_code) {
    if (!the_rig.window.open("kvn track composition bench")) return false;

    // The layers are as large as the target, so an unmoved layer gives one texel to each pixel.
    for (int i = 0; i < layer_count; ++i)
        the_rig.layers[i] = make_bench_gradient_texture(output_width, output_height, i);
    glGenTextures(1, &the_rig.target);
    glBindTexture(GL_TEXTURE_2D, the_rig.target);
    // The default filter expects mipmaps, but only level 0 is allocated, which would leave the
    // texture incomplete for sampling.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    // The null pointer reserves storage without filling it. That does no harm, as each frame
    // covers the whole target and the hand-written shaders start from their own opaque black.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, output_width, output_height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &the_rig.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, the_rig.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, the_rig.target, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;

    std::vector<kvn_occupied_slot> slots;
    // All eight slots count as occupied, so the generated program has as many layers to composite
    // as the other two.
    for (int slot = 0; slot < layer_count; ++slot) slots.push_back({slot, 0});
    const kvn_shader_texts texts = track_composition_source(layer_count, slots, layer_mode_code);
    the_rig.generated = build_bench_program(the_rig.proxies, texts.vertex, texts.fragment, "track::compile");
    the_rig.hand_written = build_bench_program(the_rig.proxies, hand_vertex, hand_fragment, "hand-written composition");
    the_rig.shared_coordinate =
        build_bench_program(the_rig.proxies, shared_vertex, shared_fragment, "shared-coordinate composition");
    return the_rig.generated && the_rig.hand_written && the_rig.shared_coordinate;
}

// The names a program gives layer i's uniforms.
struct layer_uniform_names {
    // Plain function pointers are enough, as the lambdas below capture nothing, and they let
    // placement be null.
    std::string (*sampler)(const std::string& i);
    std::string (*opacity)(const std::string& i);
    std::string (*placement)(const std::string& i);  // none: no placement
};

// Binds the layers to units 0..7 and sets the program's uniforms: every
// layer unmoved, opacities from 0.5 up.
void set_layer_uniforms(GLuint program, const layer_uniform_names& names) {
    // glUniform calls write to the program in use, so this has to come first. The values stay with
    // the program, and draw_frame sets none of them again.
    glUseProgram(program);
    const GLfloat identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < layer_count; ++i) {
        const std::string at = std::to_string(i);
        glActiveTexture(GL_TEXTURE0 + i);
        glBindTexture(GL_TEXTURE_2D, the_rig.layers[i]);
        // Layer 3 sits on unit 3 and its sampler is set to 3. A name the program lacks gives
        // location -1, which glUniform ignores silently, so a misspelt name shows up only in the
        // picture.
        glUniform1i(glGetUniformLocation(program, names.sampler(at).c_str()), i);
        // Opacities run from 0.5 for layer 0 to 0.85 for layer 7, so no layer is fully hidden or
        // fully covering by its opacity alone.
        glUniform1f(glGetUniformLocation(program, names.opacity(at).c_str()), 0.5f + 0.05f * static_cast<float>(i));
        if (names.placement) {
            glUniformMatrix4fv(glGetUniformLocation(program, names.placement(at).c_str()), 1, GL_FALSE, identity);
        }
    }
    glActiveTexture(GL_TEXTURE0);
}

// For layer 3 these give L3, opacityL3 and tex_mat[3], which must match the names in the generated
// source.
const layer_uniform_names generated_names{[](const std::string& i) { return "L" + i; },
                                          [](const std::string& i) { return "opacityL" + i; },
                                          [](const std::string& i) { return "tex_mat[" + i + "]"; }};
const layer_uniform_names hand_names{[](const std::string& i) { return "layer[" + i + "]"; },
                                     [](const std::string& i) { return "opacity[" + i + "]"; },
                                     [](const std::string& i) { return "placement[" + i + "]"; }};
// Null stands for shared_vertex having no placement uniform, and set_layer_uniforms then skips the
// matrix.
const layer_uniform_names shared_names{hand_names.sampler, hand_names.opacity, nullptr};

// Draws with whatever program and textures are current, so set_layer_uniforms must have run
// before. The corners at -1 and 1 fill the target only while the fixed-function matrices are the
// identity, because the hand-written vertex shaders multiply by them.
void draw_frame() {
    glBindFramebuffer(GL_FRAMEBUFFER, the_rig.framebuffer);
    glViewport(0, 0, output_width, output_height);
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
    // Waits until the drawing is done. Without it the clock could stop while frames are still
    // queued.
    glFinish();
}

// Holds one entry per run, so seven repetitions leave seven values under a label. The labels
// passed to measure must match those report_goal looks up.
std::map<std::string, std::vector<double>> frame_seconds;

void measure(benchmark::State& state, const std::string& kind) {
    // These frames are drawn before either clock starts, so first-use costs stay out of the times.
    for (int i = 0; i < warm_up_frames; ++i) draw_frame();
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) draw_frame();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    // Ten frames in 0.5 s are stored as 0.05 s a frame.
    frame_seconds[kind].push_back(took.count() / static_cast<double>(state.iterations()));
    glUseProgram(0);
}

void bm_generated_program(benchmark::State& state) {
    set_layer_uniforms(the_rig.generated, generated_names);
    measure(state, "generated");
}

void bm_hand_written(benchmark::State& state) {
    set_layer_uniforms(the_rig.hand_written, hand_names);
    measure(state, "hand-written");
}

void bm_shared_coordinate(benchmark::State& state) {
    set_layer_uniforms(the_rig.shared_coordinate, shared_names);
    measure(state, "shared coordinate");
}

// Returns 1 only if the goal is missed. If a filter left out either of the two compared benchmarks
// there is nothing to judge, and the result is 0. With 55 ms against 50 ms the ratio is 1.1 and
// passes, while 65 ms gives 1.3 and fails.
int report_goal() {
    const auto generated = frame_seconds.find("generated");
    const auto hand = frame_seconds.find("hand-written");
    if (generated == frame_seconds.end() || hand == frame_seconds.end()) return 0;
    const double ours = bench_median(generated->second);
    const double theirs = bench_median(hand->second);
    const double ratio = ours / theirs;
    const bool pass = ratio <= 1.2;
    std::printf("\nmedians over the runs of each benchmark:\n");
    std::printf(
        "%s  8 layers at %d x %d: generated %.2f ms against hand-written %.2f ms a frame, ratio %.2f "
        "(goal <= 1.2)\n",
        pass ? "PASS" : "FAIL", output_width, output_height, ours * 1000.0, theirs * 1000.0, ratio);
    // A label exists only once a time has been added to it, so the lists are not empty and
    // min_element can be dereferenced. The best runs are only printed and do not change the
    // verdict.
    const double best_ours = *std::min_element(generated->second.begin(), generated->second.end());
    const double best_theirs = *std::min_element(hand->second.begin(), hand->second.end());
    std::printf("      best runs (less disturbed by a busy machine): %.2f ms against %.2f ms, ratio %.2f\n",
                best_ours * 1000.0, best_theirs * 1000.0, best_ours / best_theirs);
    const auto shared = frame_seconds.find("shared coordinate");
    if (shared != frame_seconds.end()) {
        std::printf("      against one shared coordinate: %.2f ms, ratio %.2f\n", bench_median(shared->second) * 1000.0,
                    ours / bench_median(shared->second));
    }
    return pass ? 0 : 1;
}

}  // namespace

// A fixed number of frames a run: no sizing runs mix into the medians.
constexpr int frames_a_run = 10;
// Real time is needed because the renderer works on several threads, whose work the CPU time of
// the calling thread would miss.
BENCHMARK(bm_generated_program)->Iterations(frames_a_run)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(bm_hand_written)->Iterations(frames_a_run)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(bm_shared_coordinate)->Iterations(frames_a_run)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // The program cache's disk copy goes below a throw-away home.
    throwaway_home home("kvn_track_composition_bench");
    // Exit code 2 stands for a failed set-up, which keeps it apart from the 1 of a missed goal.
    if (!home.ok()) {
        std::fprintf(stderr, "track_composition_bench: no temporary folder for the settings\n");
        return 2;
    }
    // The path is joined from adjacent literals, so KVN_BENCH_PROGRAM_FOLDER has to be a string
    // literal itself.
    const auto layer_modes = read_layer_modes(KVN_BENCH_PROGRAM_FOLDER "/layer-wipe-track/layermodes.txt");
    if (!layer_modes || layer_modes->layer_mode_code.empty()) {
        std::fprintf(stderr, "track_composition_bench: no layer modes in %s/layer-wipe-track\n",
                     KVN_BENCH_PROGRAM_FOLDER);
        return 2;
    }
    if (!start_bench_toolkit(argc, argv, "track_composition_bench")) return 2;
    if (!set_up_rig(layer_modes->layer_mode_code)) {
        std::fprintf(stderr, "track_composition_bench: no GL context or program\n");
        return 2;
    }
    // glGetString needs a current context, so this can only follow set_up_rig.
    std::printf("renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const int failures = report_goal();
    // The GL objects go before the window, since deleting them needs its context.
    the_rig.proxies.clear();
    glDeleteTextures(layer_count, the_rig.layers);
    glDeleteFramebuffers(1, &the_rig.framebuffer);
    glDeleteTextures(1, &the_rig.target);
    the_rig.window.close();
    wxEntryCleanup();
    return failures;
}
