// The composition program's text: the exact text for one track, the names
// of eleven tracks, tracks without a wipe name, no track at all, and every
// variant accepted by the reference GLSL compiler with the shipped wipe
// functions pasted in.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "render/kvn_render_composition_source.h"

namespace {

// The code lines of the shipped wipe file, as the track manager keeps them.
std::string shipped_wipe_functions() {
    // Without the variable the result is empty, just as when the file cannot be opened; the test
    // that needs the text asserts on its content.
    const char* resources = std::getenv("KVN_TEST_RESOURCES");
    if (!resources) return {};
    std::ifstream in(std::filesystem::path(resources) / "layer-wipe-track" / "wipemodes.txt");
    std::string text;
    for (std::string line; std::getline(in, line);) {
        // rfind with position 0 matches at the start of the line alone, so an indented comment or
        // one behind code stays in the text.
        if (line.empty() || line.rfind("//", 0) == 0) continue;
        // getline drops the line end, so it is put back; otherwise the functions would run
        // together into one line.
        text += line + "\n";
    }
    return text;
}

// Runs glslangValidator on the text as a stage file; its output on failure.
::testing::AssertionResult validates(const std::string& text, const char* extension) {
    // The process id keeps test programs that run at the same time off each other's files. The
    // extension is more than a label: glslangValidator picks the shader stage from it.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("kvn_composition_" + std::to_string(::getpid()) + extension);
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // compiler starts.
    std::ofstream(file) << text;
    const std::string command = "glslangValidator " + file.string() + " > " + file.string() + ".log 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream log(file.string() + ".log");
    std::stringstream output;
    // The log has to be read before the files are removed below.
    output << log.rdbuf();
    std::filesystem::remove(file);
    std::filesystem::remove(file.string() + ".log");
    // A compiler that cannot be started also gives a non-zero status, so a machine without it
    // fails the test instead of passing unnoticed.
    if (status == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << output.str() << "\n--- source ---\n" << text;
}

// Shared by the tests for one track and for eleven: the vertex text must not grow with the number
// of tracks.
const char* const one_track_vertex =
    "#version 120\n"
    "void main()\n"
    "{\n"
    "gl_Position= gl_ModelViewProjectionMatrix * gl_Vertex;\n"
    "gl_FrontColor = gl_Color;\n"
    "gl_TexCoord[0] = gl_MultiTexCoord0;\n"
    "} //vertexshader end\n";

TEST(CompositionSource, OneTrackGivesTheExactText) {
    // "WIPES" is a marker, not GLSL. It shows that the wipe text is pasted unchanged between the
    // uniforms and main(), where the calls in main() can find the functions.
    const kvn_shader_texts texts = composition_source({"fade"}, "WIPES\n");
    EXPECT_EQ(texts.vertex, one_track_vertex);
    EXPECT_EQ(texts.fragment,
              "#version 120\n"
              "uniform vec2 framebuffer_size;\n"
              "uniform sampler2D TSAMP0;\n"
              "uniform float TSTAT0;\n"
              "\n"
              "WIPES\n"
              "\n"
              "void main()\n"
              "{\n"
              "if(framebuffer_size.x==0.0){discard;}\n"
              "\tvec4 c0 = texture2D(TSAMP0,coord_fade(TSTAT0,gl_TexCoord[0].xy));\n"
              "\tc0 *= color_fade(TSTAT0, gl_TexCoord[0].xy,c0);\n"
              "\tvec4 outcol = gl_Color * (c0);\n"
              "gl_FragData[0] = outcol;\n"
              "}\n");
}

TEST(CompositionSource, ElevenTracksUseTwoDigitNamesAndCoordinateZeroOnly) {
    // Eleven is the smallest count that reaches index 10, the first name of two digits.
    const std::vector<std::string> names(11, "wipeleft");
    const kvn_shader_texts texts = composition_source(names, "");
    // More than eight coordinate sets do not exist in GLSL 1.20.
    EXPECT_EQ(texts.vertex, one_track_vertex);
    for (const char* line : {"uniform sampler2D TSAMP10;\n", "uniform float TSTAT10;\n",
                             "\tvec4 c10 = texture2D(TSAMP10,coord_wipeleft(TSTAT10,gl_TexCoord[0].xy));\n",
                             "\tc10 *= color_wipeleft(TSTAT10, gl_TexCoord[0].xy,c10);\n",
                             "\tvec4 outcol = gl_Color * (c0 + c1 + c2 + c3 + c4 + c5 + c6 + c7 + c8 + c9 + c10);\n"}) {
        EXPECT_NE(texts.fragment.find(line), std::string::npos) << line;
    }
    // Each track samples through coordinate set 0, so a second set must not turn up.
    EXPECT_EQ(texts.fragment.find("gl_TexCoord[1]"), std::string::npos);
}

TEST(CompositionSource, ATrackWithoutWipeNameIsWeightedByItsFader) {
    const kvn_shader_texts texts = composition_source({"fade", ""}, "");
    // With no wipe function to call, the track is sampled at the plain coordinate and multiplied
    // by its own TSTAT1.
    EXPECT_NE(texts.fragment.find("\tvec4 c1 = texture2D(TSAMP1,gl_TexCoord[0].xy);\n\tc1 *= TSTAT1;\n"),
              std::string::npos);
    // This is the call that would result from joining the prefix to an empty name.
    EXPECT_EQ(texts.fragment.find("coord_("), std::string::npos);
}

TEST(CompositionSource, NoTrackGivesTransparentBlack) {
    const kvn_shader_texts texts = composition_source({}, "");
    // The sum of no tracks would be an empty expression, so a constant takes its place.
    EXPECT_NE(texts.fragment.find("\tvec4 outcol = vec4(0.0);\n"), std::string::npos);
    EXPECT_EQ(texts.fragment.find("c0"), std::string::npos);
}

TEST(CompositionSource, EveryVariantCompilesWithTheShippedWipeFunctions) {
    const std::string wipes = shipped_wipe_functions();
    // Stops here with a clear reason; with empty text the variants that name a wipe would fail on
    // undefined functions instead.
    ASSERT_NE(wipes.find("coord_fade"), std::string::npos) << "shipped wipemodes.txt not found";
    // Covers a program with no sampler, one track, two tracks, eleven tracks with a different wipe
    // each, and an unnamed track ahead of a named one.
    const std::vector<std::vector<std::string>> variants = {
        {},
        {"fade"},
        {"fade", "circular"},
        {"fade", "circular", "circularinverse", "flip", "pushright", "pushleft", "pushrightfade", "pushleftfade",
         "wiperight", "wipeleft", "fadealpha"},
        {"", "fade"},
    };
    for (const auto& names : variants) {
        const kvn_shader_texts texts = composition_source(names, wipes);
        // The two stages go to the compiler in separate runs, so each is checked alone and nothing
        // here tests whether they link.
        EXPECT_TRUE(validates(texts.vertex, ".vert")) << names.size() << " tracks";
        EXPECT_TRUE(validates(texts.fragment, ".frag")) << names.size() << " tracks";
    }
}

}  // namespace
