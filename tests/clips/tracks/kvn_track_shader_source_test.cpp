// The generated texts of a track's two programs, to the character, and
// their acceptance by the reference GLSL front end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clips/tracks/kvn_track_shader_source.h"
#include "kvn_track_shader_fixture.h"

namespace {

using namespace kvn_track_shader_test;

// Mode 0 names the colour below twice.
const std::vector<std::string> two_statements{"BUFCOL = mix(BUFCOL, LAYCOL, OPACITY);", "BUFCOL += LAYCOL * OPACITY;"};

// Each pair is a slot and its mode. Slot 0 with mode 0 becomes the mix line and slot 2 with mode 1
// the += line, in slot order although slot 2 is given first. Three layers mean slots 0 to 2, so
// slot 3 is dropped.
TEST(TrackCompositionSource, ScatteredSlotsGetTheirUniformsAndStatementsBottomFirst) {
    // Given out of order, and with a slot past the arrays that is left out.
    const kvn_shader_texts texts = track_composition_source(3, {{2, 1}, {3, 0}, {0, 0}}, two_statements);
    // The vertex text depends on the layer count alone: empty slot 1 has its matrix and coordinate
    // too, while the fragment text below declares nothing for it beyond the shared array.
    EXPECT_EQ(texts.vertex,
              "#version 120\n"
              "uniform mat4 tex_mat[3];\n"
              "varying vec4 tex_coord[3];\n"
              "void main(){\n"
              "gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;\n"
              "tex_coord[0] = tex_mat[0] * gl_MultiTexCoord0;\n"
              "tex_coord[1] = tex_mat[1] * gl_MultiTexCoord0;\n"
              "tex_coord[2] = tex_mat[2] * gl_MultiTexCoord0;\n"
              "} //vertexshader end\n");
    EXPECT_EQ(texts.fragment,
              "#version 120\n"
              "varying vec4 tex_coord[3];\n"
              "uniform sampler2D L0;\n"
              "uniform float opacityL0;\n"
              "uniform sampler2D L2;\n"
              "uniform float opacityL2;\n"
              "void main()\n"
              "{\n"
              "\tvec4 c = vec4(0.0,0.0,0.0,1.0);\n"
              "\tc = mix(c, texture2D(L0,tex_coord[0].xy), opacityL0);\n"
              "\tc += texture2D(L2,tex_coord[2].xy) * opacityL2;\n"
              "\tgl_FragColor = c;\n"
              "}\n"
              "\n");
}

TEST(TrackCompositionSource, EmptyTrackHasNoUniformAndNoStatement) {
    // Starts as true so that the check at the end proves the call itself writes false; an empty
    // track needs no statement, so none is missing.
    bool missing = true;
    const kvn_shader_texts texts = track_composition_source(2, {}, two_statements, &missing);
    EXPECT_EQ(texts.fragment,
              "#version 120\n"
              "varying vec4 tex_coord[2];\n"
              "void main()\n"
              "{\n"
              "\tvec4 c = vec4(0.0,0.0,0.0,1.0);\n"
              "\tgl_FragColor = c;\n"
              "}\n"
              "\n");
    // Index 1 directly before the closing brace shows that the coordinate lines end at the layer
    // count of 2.
    EXPECT_NE(texts.vertex.find("tex_coord[1] = tex_mat[1] * gl_MultiTexCoord0;\n} //vertexshader end\n"),
              std::string::npos);
    EXPECT_FALSE(missing);
}

// With two statements the valid indices are 0 and 1. The values 2, 1000 and -1 all lie outside and
// get the last statement, so too large and negative numbers end the same way.
TEST(TrackCompositionSource, ModeIndexPicksItsStatementOrTheLast) {
    struct mode_case {
        int mode;
        const char* line;
    } const cases[] = {
        {0, "\tc = mix(c, texture2D(L1,tex_coord[1].xy), opacityL1);\n"},
        {1, "\tc += texture2D(L1,tex_coord[1].xy) * opacityL1;\n"},
        {2, "\tc += texture2D(L1,tex_coord[1].xy) * opacityL1;\n"},
        {1000, "\tc += texture2D(L1,tex_coord[1].xy) * opacityL1;\n"},
        {-1, "\tc += texture2D(L1,tex_coord[1].xy) * opacityL1;\n"},
    };
    for (const mode_case& c : cases) {
        const std::string fragment = track_composition_source(2, {{1, c.mode}}, two_statements).fragment;
        EXPECT_NE(fragment.find(c.line), std::string::npos) << "mode " << c.mode << ":\n" << fragment;
    }
}

// With an empty list there is no last statement to fall back on. The slot keeps its two uniforms
// but adds nothing to c, so the text is still a whole program that gives opaque black, and the
// flag is the only sign of the gap.
TEST(TrackCompositionSource, WithoutStatementsAnOccupiedSlotGetsNoneAndSaysSo) {
    bool missing = false;
    const kvn_shader_texts texts = track_composition_source(1, {{0, 0}}, {}, &missing);
    EXPECT_TRUE(missing);
    EXPECT_EQ(texts.fragment,
              "#version 120\n"
              "varying vec4 tex_coord[1];\n"
              "uniform sampler2D L0;\n"
              "uniform float opacityL0;\n"
              "void main()\n"
              "{\n"
              "\tvec4 c = vec4(0.0,0.0,0.0,1.0);\n"
              "\tgl_FragColor = c;\n"
              "}\n"
              "\n");
    // Without a caller's flag it still gives the text.
    EXPECT_EQ(track_composition_source(1, {{0, 0}}, {}).fragment, texts.fragment);
    // The flag answers each call afresh.
    track_composition_source(1, {{0, 0}}, two_statements, &missing);
    // The flag was true from the first call, so this shows that a successful call resets it.
    EXPECT_FALSE(missing);
}

TEST(TrackCompositionSource, SplicingReplacesEveryPlaceholderInOrder) {
    // Two placeholders in a row become cc, and the .a after LAYCOL stays behind the texture call
    // that replaces it. Slot 12 shows that a number of two digits goes whole into the uniform
    // names and the array index.
    EXPECT_EQ(splice_layer_statement("BUFCOL = BUFCOLBUFCOL * OPACITY + LAYCOL.a * OPACITY;", 12),
              "c = cc * opacityL12 + texture2D(L12,tex_coord[12].xy).a * opacityL12;");
    // Case matters; a statement without placeholders stays as it is.
    EXPECT_EQ(splice_layer_statement("bufcol = Laycol;", 0), "bufcol = Laycol;");
}

// The wipe source goes in unchanged and ahead of main, since GLSL needs functions declared before
// they are called. The wipe's name appears only in the two calls, coord_ and color_; color_ also
// gets the sampled colour, so a wipe can depend on the picture's alpha.
TEST(TrackOutputShaderSource, ShippedWipeSitsBetweenTheFixedTexts) {
    const std::string& wipes = shipped_wipes().wipe_source;
    const kvn_shader_texts texts = track_output_shader_source(wipes, "pushleft");
    EXPECT_EQ(texts.vertex,
              "#version 120\n"
              "\t\tvoid main()\n"
              "\t\t{\n"
              "\t\tgl_Position= gl_ModelViewProjectionMatrix * gl_Vertex;\n"
              "\t\tgl_TexCoord[0]= gl_MultiTexCoord0;\n"
              "\t\t}\n"
              "\t\t");
    EXPECT_EQ(texts.fragment,
              "#version 120\n"
              "\t\tuniform float opacity;\n"
              "\t\tuniform vec2 framebuffer_size;\n"
              "\t\tuniform sampler2D track_texture;\n"
              "\t\t\n"
              "\t\t" +
                  wipes +
                  "void main(){\n"
                  "\t\tif(framebuffer_size.x==0.0){discard;}\n"
                  "\t\tvec4 c = texture2D(track_texture,coord_pushleft(opacity,gl_TexCoord[0].xy));\n"
                  "\t\tc *= color_pushleft(opacity, gl_TexCoord[0].xy, c);\n"
                  "\t\tgl_FragData[0] = c;\t\t}");
}

TEST(TrackShaderFrontEnd, EveryGeneratedProgramIsAccepted) {
    std::vector<named_texts> programs = shipped_programs();
    // Runs the test's own two statements through the front end too, so the texts compared above
    // are known to be valid GLSL and not just equal strings.
    programs.push_back({"scattered test statements", track_composition_source(3, {{0, 0}, {2, 1}}, two_statements)});
    for (const named_texts& program : programs) {
        const front_end_answer answer = glslang_check(program.texts);
        // 0 is the only passing value. The status stays -1 when the pipe cannot be opened or the
        // shell does not exit normally, and a shell that does not find the validator exits with
        // 127, so a missing tool fails the test.
        EXPECT_EQ(answer.status, 0) << program.what << ":\n" << answer.output << "\n" << program.texts.fragment;
    }
}

TEST(TrackShaderFrontEnd, NoLayersOrAnUnknownWipeIsRejected) {
    const std::vector<std::string>& code = shipped_layer_modes().layer_mode_code;
    const front_end_answer no_layers = glslang_check(track_composition_source(0, {}, code));
    EXPECT_NE(no_layers.status, 0) << no_layers.output;
    // The status alone would not do, since a validator that cannot be run gives a non-zero one as
    // well. Searching for the message ties the refusal to the array of size 0, and below to the
    // undeclared function.
    EXPECT_NE(no_layers.output.find("array size"), std::string::npos) << no_layers.output;
    // The generator does not check the name: it writes a call to coord_dissolve, which the wipe
    // source does not define, and the front end is what notices.
    const front_end_answer unknown = glslang_check(track_output_shader_source(shipped_wipes().wipe_source, "dissolve"));
    EXPECT_NE(unknown.status, 0) << unknown.output;
    EXPECT_NE(unknown.output.find("coord_dissolve"), std::string::npos) << unknown.output;
}

}  // namespace
