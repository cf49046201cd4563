// Helpers of the track shader tests: the shipped snippet files, the
// generated texts worth checking, the reference GLSL front end, and a GL
// window that compiles programs and draws them into a texture (under Xvfb).
#pragma once
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <wx/string.h>

#include "clips/kvn_preview_fixture.h"
#include "clips/tracks/kvn_track_shader_source.h"
#include "clips/tracks/kvn_track_snippets.h"
#include "support/kvn_test_env.h"
#include "support/kvn_test_gl.h"

namespace kvn_track_shader_test {

inline wxString shipped_snippet_path(const char* file) {
    return wxString(KVN_TEST_PROGRAM_FOLDER "/layer-wipe-track/") + file;
}

inline const kvn_wipe_modes& shipped_wipes() {
    static const kvn_wipe_modes modes = read_wipe_modes(shipped_snippet_path("wipemodes.txt")).value();
    return modes;
}

inline const kvn_layer_modes& shipped_layer_modes() {
    static const kvn_layer_modes modes = read_layer_modes(shipped_snippet_path("layermodes.txt")).value();
    return modes;
}

// The layer-mode number of a shipped mode's name (-1 when missing).
inline int shipped_layer_mode(const char* name) { return shipped_layer_modes().layer_mode_names.Index(name); }

struct named_texts {
    std::string what;
    kvn_shader_texts texts;
};

// The master output's composition of one track per wipe name, as the
// master output builds it: its own uniforms, the wipe source, then for
// every track its sample through coord_ and color_ of its wipe.
inline kvn_shader_texts master_composition_texts(const std::string& wipe_source,
                                                 const std::vector<std::string>& wipes) {
    kvn_shader_texts texts;
    texts.vertex =
        "#version 120\nvoid main()\n{\ngl_Position= gl_ModelViewProjectionMatrix * gl_Vertex;\n"
        "gl_FrontColor = gl_Color;\n";
    texts.fragment = "#version 120\nuniform vec2 framebuffer_size;\n";
    std::string calls;
    std::string sum;
    for (std::size_t i = 0; i < wipes.size(); ++i) {
        const std::string n = std::to_string(i);
        const std::string& w = wipes[i];
        texts.vertex += "gl_TexCoord[" + n + "] = gl_MultiTexCoord" + n + ";\n";
        texts.fragment += "uniform sampler2D TSAMP" + n + ";\nuniform float TSTAT" + n + ";\n";
        calls += "\tvec4 c" + n + " = texture2D(TSAMP" + n + ",coord_" + w + "(TSTAT" + n + ",gl_TexCoord[0].xy));\n";
        calls += "\tc" + n + " *= color_" + w + "(TSTAT" + n + ", gl_TexCoord[0].xy,c" + n + ");\n";
        sum += (i == 0 ? "c" : " + c") + n;
    }
    texts.vertex += "} //vertexshader end\n";
    texts.fragment += "\n" + wipe_source + "\nvoid main()\n{\nif(framebuffer_size.x==0.0){discard;}\n" + calls +
                      "\tvec4 outcol = gl_Color * (" + sum + ");\ngl_FragData[0] = outcol;\n}\n";
    return texts;
}

// Every program a track makes from the shipped files that the checks
// below should accept: composition layouts (every layer mode, scattered
// and empty tracks, the widest track of 8 slots) and the output shader of
// every wipe mode, and the master output's composition calling every wipe
// (one track per wipe, in two programs of at most eight tracks).
inline std::vector<named_texts> shipped_programs() {
    const std::vector<std::string>& code = shipped_layer_modes().layer_mode_code;
    std::vector<named_texts> programs;
    std::vector<kvn_occupied_slot> every_mode;
    for (int mode = 0; mode < static_cast<int>(code.size()); ++mode) every_mode.push_back({mode, mode});
    programs.push_back({"every layer mode", track_composition_source(static_cast<int>(code.size()), every_mode, code)});
    programs.push_back({"slots 0 and 2 of 3", track_composition_source(3, {{0, 0}, {2, 1}}, code)});
    programs.push_back({"empty track", track_composition_source(4, {}, code)});
    programs.push_back({"one slot", track_composition_source(1, {{0, 0}}, code)});
    std::vector<kvn_occupied_slot> eight;
    for (int slot = 0; slot < 8; ++slot) eight.push_back({slot, 0});
    programs.push_back({"eight slots", track_composition_source(8, eight, code)});
    for (const wxString& wipe : standard_wipe_mode_names()) {
        programs.push_back({"wipe " + wipe.utf8_string(),
                            track_output_shader_source(shipped_wipes().wipe_source, wipe.utf8_string())});
    }
    std::vector<std::string> first_tracks;
    std::vector<std::string> last_tracks;
    for (const wxString& wipe : standard_wipe_mode_names()) {
        (first_tracks.size() < 6 ? first_tracks : last_tracks).push_back(wipe.utf8_string());
    }
    last_tracks.push_back(last_tracks.front());  // two tracks with one wipe
    programs.push_back(
        {"master output, first wipes", master_composition_texts(shipped_wipes().wipe_source, first_tracks)});
    programs.push_back(
        {"master output, last wipes", master_composition_texts(shipped_wipes().wipe_source, last_tracks)});
    return programs;
}

struct front_end_answer {
    int status = -1;  // the validator's exit status; 0: accepted
    std::string output;
};

// Runs glslangValidator on the two texts as one program (compiled and
// linked), each stage in a file of the stage's name ending.
inline front_end_answer glslang_check(const kvn_shader_texts& texts) {
    static int calls = 0;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("kvn_glslang_" + std::to_string(::getpid()) + "_" + std::to_string(++calls));
    std::filesystem::create_directories(folder);
    kvn_test::write_file(folder / "track.vert", texts.vertex);
    kvn_test::write_file(folder / "track.frag", texts.fragment);
    const std::string command = "glslangValidator -l '" + (folder / "track.vert").string() + "' '" +
                                (folder / "track.frag").string() + "' 2>&1";
    front_end_answer answer;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char chunk[512];
        while (const std::size_t got = std::fread(chunk, 1, sizeof chunk, pipe)) answer.output.append(chunk, got);
        const int status = ::pclose(pipe);
        answer.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::filesystem::remove_all(folder);
    return answer;
}

using kvn_test::near_rgba;
using kvn_test::rgba;

// The preview tests' maker of 2 x 2 pictures.
struct picture_maker : kvn_preview_test::preview_test {
    using preview_test::make_source;
};

// A GL window whose tests compile programs straight through GL and draw
// a full quad (texture coordinates 0..1) into a target texture.
class gl_shader_test : public ::testing::Test {
protected:
    static constexpr int target_w = 64;
    static constexpr int target_h = 36;

    void SetUp() override {
        ASSERT_TRUE(window.ok()) << "no GL 3.2 compatibility context (is DISPLAY set?)";
        glGenTextures(1, &target);
        glBindTexture(GL_TEXTURE_2D, target);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, target_w, target_h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    void TearDown() override {
        for (GLuint program : programs) glDeleteProgram(program);
        for (GLuint texture : textures) glDeleteTextures(1, &texture);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &target);
        glUseProgram(0);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "GL error during the test";
    }

    // The program of the texts, 0 when a stage does not compile or the
    // program does not link; log gets GL's words.
    GLuint build_program(const kvn_shader_texts& texts, std::string* log = nullptr) {
        const GLuint program = glCreateProgram();
        programs.push_back(program);
        bool compiled = true;
        for (const auto& [type, text] :
             {std::pair{GL_VERTEX_SHADER, &texts.vertex}, std::pair{GL_FRAGMENT_SHADER, &texts.fragment}}) {
            const GLuint shader = glCreateShader(type);
            const char* source = text->c_str();
            glShaderSource(shader, 1, &source, nullptr);
            glCompileShader(shader);
            GLint ok = 0;
            glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
            if (!ok) {
                compiled = false;
                if (log) *log += shader_log(shader);
            }
            glAttachShader(program, shader);
            glDeleteShader(shader);
        }
        if (!compiled) return 0;
        glLinkProgram(program);
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (!linked) {
            if (log) *log += program_log(program);
            return 0;
        }
        return program;
    }

    // A 2 x 2 texture with nearest filtering and clamped edges: bottom row
    // c[0], c[1], top row c[2], c[3].
    GLuint make_texture(const std::array<rgba, 4>& c) {
        textures.push_back(picture_maker::make_source(c));
        return textures.back();
    }

    GLuint make_solid_texture(const rgba& colour) { return make_texture({colour, colour, colour, colour}); }

    // Clears the target to a colour no shader writes, draws the quad with
    // the bound program and reads the target back (rows bottom-up).
    void draw_quad() {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, target_w, target_h);
        glDisable(GL_BLEND);
        glClearColor(0.2f, 0.4f, 0.6f, 0.8f);
        glClear(GL_COLOR_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glBegin(GL_QUADS);
        glTexCoord2f(0.0f, 0.0f);
        glVertex2f(-1.0f, -1.0f);
        glTexCoord2f(1.0f, 0.0f);
        glVertex2f(1.0f, -1.0f);
        glTexCoord2f(1.0f, 1.0f);
        glVertex2f(1.0f, 1.0f);
        glTexCoord2f(0.0f, 1.0f);
        glVertex2f(-1.0f, 1.0f);
        glEnd();
        pixels = kvn_test::read_framebuffer(0, 0, target_w, target_h).bytes;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // The drawn pixel at a point given in fractions of the target (0..1).
    rgba drawn_at(double fx, double fy) const {
        return kvn_test::pixel_at(pixels, target_w, static_cast<int>(fx * target_w), static_cast<int>(fy * target_h));
    }

    static std::string shader_log(GLuint shader) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        std::string text(static_cast<std::size_t>(std::max(length, 1)), '\0');
        glGetShaderInfoLog(shader, length, nullptr, text.data());
        return text;
    }

    static std::string program_log(GLuint program) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::string text(static_cast<std::size_t>(std::max(length, 1)), '\0');
        glGetProgramInfoLog(program, length, nullptr, text.data());
        return text;
    }

    kvn_test::gl_window window{64, 64};
    GLuint target = 0;
    GLuint framebuffer = 0;
    std::vector<GLuint> programs;
    std::vector<GLuint> textures;
    std::vector<unsigned char> pixels;
};

}  // namespace kvn_track_shader_test
