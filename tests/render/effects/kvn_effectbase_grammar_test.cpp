// The effect source grammar: which declarations of a stage text become
// texture, parameter and built-in records, which are skipped, and the one
// message of each error, with the records read before it kept.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "foundation/gl/kvn_gl_shadow.h"
#include "foundation/gldraw/kvn_media_opener.h"
#include "media/cache/kvn_cached_media.h"
#include "render/kvn_effectbase.h"
#include "support/kvn_fake_media_store.h"
#include "support/kvn_scoped_install.h"
#include "support/kvn_test_env.h"

namespace {

// Runs declaration texts through the effect's parser and compares what it keeps with expected
// lines of text. The table-driven test installs a media opener that logs each request and lends
// out one picture, then hands a row's text to parse_uniforms of a fresh effect. The return value,
// the message, the records flattened to strings and the opener's log are each checked against the
// row. The two tests at the end leave the table and feed several stages to one effect, where
// records pile up from call to call. Nothing is compiled or drawn, so no GL context is needed, but
// the draw buffer limit has to be set by hand.
class grammar_picture final : private kvn_test::fake_media_store, public kvn_cached_media {
public:
    // The store is listed as the first base, so fake_store_ is already constructed when its
    // reference goes to kvn_cached_media. With the bases swapped, the media would be handed a
    // member that does not exist yet.
    grammar_picture() : kvn_cached_media(*fake_store_) {}
    int get_media_kind() const override { return kvn_media_kind::picture; }
    bool openVerifyInit(const wxString& /*name*/) override { return true; }
    void loadFrameIntoTexture(unsigned& frame, clip_ref /*clip*/, int /*offset*/) override { frame = 0; }
};

// Opens every path but those with "missing" in them; keeps what it was asked.
class grammar_opener final : public kvn_media_opener {
public:
    // Returns a pointer to the opener's own member, the same one for every path, so the opener
    // must outlive any effect whose records hold it.
    kvn_media_frames* open_media(const wxString& file_name, bool internal, bool replace) override {
        // The request is logged before the outcome is decided, so a failed opening shows up as
        // well. The flags become words: an entry such as "/fxtex/Glownoise.png internal" also
        // proves that replace was false.
        asked.push_back(file_name.utf8_string() + (internal ? " internal" : "") + (replace ? " replace" : ""));
        return file_name.Contains("missing") ? nullptr : &picture;
    }
    grammar_picture picture;
    std::vector<std::string> asked;
};

// The smallest concrete effect: load compiles nothing and reports failure, since the tests call
// parse_uniforms directly.
class grammar_effect final : public kvn_effectbase {
public:
    // Both texts show up in the expected results. A picture path is the folder, the effect name
    // and the file name run together, so noise.png is asked for as /fxtex/Glownoise.png, and error
    // messages carry Glow as the name of the effect.
    grammar_effect() : kvn_effectbase("Glow", "/fxtex/") {}
    bool load() override { return false; }
};

// The %g format drops trailing zeros, so 1.0 reads "1" and -0.25 reads "-0.25", which keeps the
// expected lines short. It rounds to six significant digits, enough for the table's values, and
// its longest output fits well within 32 characters.
std::string grammar_number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The records as lines, in the order the effect keeps them.
std::vector<std::string> grammar_records_of(const grammar_effect& effect) {
    // Lines are grouped by kind: textures, parameters, built-ins, then the summaries. A row
    // therefore fixes the order within a kind, but not how declarations of different kinds were
    // interleaved in the text.
    std::vector<std::string> lines;
    // The media suffix tells only that a picture is attached, not which one; the opener's log
    // covers the path.
    for (const t_kvn_effect_texture& texture : effect.get_textures())
        lines.push_back("tex " + texture.uniform_name.utf8_string() + " " + std::to_string(texture.number) +
                        (texture.media ? " media" : ""));
    for (const t_kvn_effect_parameter& parameter : effect.get_parameters()) {
        // Any kind other than a slider prints as a colour, so a new widget kind needs a branch of
        // its own here.
        std::string line = parameter.widget_kind == t_kvn_effect_parameter::slider_kind ? "slider " : "colour ";
        line += parameter.label.utf8_string();
        // Every stored value is printed, for sliders too. Minimum, maximum and position fill three
        // places and the fourth stays 0, hence the last 0 in "slider Amount -0.25 1 0.5 0".
        for (double value : parameter.values) line += " " + grammar_number(value);
        lines.push_back(line);
    }
    for (const t_kvn_effect_builtin& builtin : effect.get_builtins())
        lines.push_back("builtin " + builtin.uniform_name.utf8_string() + " " + std::to_string(builtin.builtin));
    // The summary lines appear only when there is something to report, so a row without textures
    // can expect an empty list.
    if (!effect.get_frame_textures().empty())
        lines.push_back("frame copies " + std::to_string(effect.get_frame_textures().size()));
    if (!effect.get_draw_buffers().empty()) {
        std::string line = "draw";
        // 0x8CE0 is GL_COLOR_ATTACHMENT0, so the line shows attachment indices. Accumulation
        // buffers 0 and 6 give "draw 0 1 7": attachment 0 for the normal output comes first, then
        // 1 + 0 and 1 + 6.
        for (unsigned buffer : effect.get_draw_buffers()) line += " " + grammar_number(buffer - 0x8CE0);
        lines.push_back(line);
    }
    if (effect.get_has_frame_offset_texture()) lines.push_back("frame offset");
    return lines;
}

// One row of the table: the text to parse and everything expected from it. A row that fails still
// lists records, because those read before the error stay in the effect.
struct grammar_case {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* title;
    const char* text;
    // The expected return value of parse_uniforms; rows with true pair it with an empty error,
    // even when declarations were skipped.
    bool read;
    const char* error;
    std::vector<std::string> records;
    std::vector<std::string> asked;  // the pictures the media opener was asked for
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// grammar_case. Without it a failing row would be printed as raw bytes.
void PrintTo(const grammar_case& row, std::ostream* out) { *out << row.title; }

class EffectGrammar : public ::testing::TestWithParam<grammar_case> {
protected:
    void SetUp() override {
        // The shadow outlives the test, so the limit found here is put back in TearDown; otherwise
        // later tests in the same process would run with this fixture's value.
        saved_draw_buffers = gl_shadow().max_draw_buffers;
        gl_shadow().max_draw_buffers = 8;  // accumulation buffers 0 to 6
    }
    void TearDown() override { gl_shadow().max_draw_buffers = saved_draw_buffers; }

    // An effect made without a GL context must find no programs on disk to
    // restore: a home of its own.
    kvn_test::temp_home home;
    int saved_draw_buffers = 0;
};

TEST_P(EffectGrammar, AppendsTheRecordsOfTheDeclarations) {
    const grammar_case& row = GetParam();
    // Locals end in reverse order, so the effect, whose records may point at the opener's picture,
    // is gone before the opener. The installation also has to precede parse_uniforms, which asks
    // for pictures while it reads.
    grammar_opener opener;
    kvn_scoped_install<kvn_media_opener> installed(opener);
    grammar_effect effect;
    wxString error;
    // These checks are expectations rather than assertions, so one run of a failing row shows the
    // result, message, records and requests together.
    EXPECT_EQ(effect.parse_uniforms(row.text, error), row.read);
    EXPECT_EQ(error.utf8_string(), row.error);
    EXPECT_EQ(grammar_records_of(effect), row.records);
    EXPECT_EQ(opener.asked, row.asked);
}

INSTANTIATE_TEST_SUITE_P(
    Declarations, EffectGrammar,
    ::testing::Values(
        grammar_case{
            "EveryBuiltinWord",
            "uniform float kvn_millis_kvn;\nuniform float kvn_maxU_kvn;\nuniform float kvn_maxV_kvn;\n"
            "uniform float kvn_reciprocalU_kvn;\nuniform float kvn_reciprocalV_kvn;\n"
            "uniform float kvn_framenumber_kvn;\nuniform float kvn_footagesizeX_kvn;\n"
            "uniform float kvn_footagesizeY_kvn;\nuniform float kvn_footageframelength_kvn;\n"
            "uniform float kvn_viewportsizeX_kvn;\nuniform float kvn_viewportsizeY_kvn;\n"
            "uniform float kvn_outputLuminance1x1_kvn;\nuniform\tfloat\tkvn_framecounterenvironment_kvn;\n"
            "void main() { gl_FragColor = vec4(1.0); }\n",
            true,
            "",
            {"builtin kvn_millis_kvn 1", "builtin kvn_maxU_kvn 2", "builtin kvn_maxV_kvn 3",
             "builtin kvn_reciprocalU_kvn 4", "builtin kvn_reciprocalV_kvn 5", "builtin kvn_framenumber_kvn 6",
             "builtin kvn_footagesizeX_kvn 7", "builtin kvn_footagesizeY_kvn 8", "builtin kvn_footageframelength_kvn 9",
             "builtin kvn_viewportsizeX_kvn 10", "builtin kvn_viewportsizeY_kvn 11",
             "builtin kvn_outputLuminance1x1_kvn 12", "builtin kvn_framecounterenvironment_kvn 13"},
            {}},
        // "x" is the decimal point everywhere, the label included; "n" is a
        // minus sign in slider numbers.
        grammar_case{"SlidersAndColours",
                     "uniform float kvn_vertslider_Amount_n0x25_1_0x5_kvn;\n"
                     "uniform float kvn_vertslider_Mix_0_10_x5_kvn;\n"
                     "uniform vec4 kvn_colorcontrol_Tint_1_0x5_0_1_kvn;\n",
                     true,
                     "",
                     {"slider Amount -0.25 1 0.5 0", "slider Mi. 0 10 0.5 0", "colour Tint 1 0.5 0 1"},
                     {}},
        grammar_case{"EveryTextureForm",
                     "uniform sampler2D kvn_tex_plus_0_kvn;\nuniform sampler2D kvn_tex_minus_2_kvn;\n"
                     "uniform sampler2D kvn_accum_buffer_0_kvn;\nuniform sampler2D kvn_accum_buffer_6_kvn;\n"
                     "uniform sampler2D kvn_tex_render_plus_0_kvn;\nuniform sampler2D kvn_tex_render_minus_3_kvn;\n"
                     "uniform sampler2D kvn_tex_noise_png_kvn;\nuniform sampler2D kvn_tex_my_noise_jpg_kvn;\n",
                     true,
                     "",
                     {"tex kvn_tex_plus_0_kvn 0", "tex kvn_tex_minus_2_kvn -2", "tex kvn_accum_buffer_0_kvn 0",
                      "tex kvn_accum_buffer_6_kvn 6", "tex kvn_tex_render_plus_0_kvn 0",
                      "tex kvn_tex_render_minus_3_kvn -3", "tex kvn_tex_noise_png_kvn 0 media",
                      "tex kvn_tex_my_noise_jpg_kvn 0 media", "frame copies 6", "draw 0 1 7", "frame offset"},
                     {"/fxtex/Glownoise.png internal", "/fxtex/Glowmy_noise.jpg internal"}},
        // The shortest name that takes part: a picture of no name.
        grammar_case{"ShortestName",
                     "uniform sampler2D kvn_kvn;\n",
                     true,
                     "",
                     {"tex kvn_kvn 0 media"},
                     {"/fxtex/Glow. internal"}},
        // The last frame-offset texture decides the flag; a number without
        // digits is 0.
        grammar_case{"LastFrameOffsetDecides",
                     "uniform sampler2D kvn_tex_plus_3_kvn;\nuniform sampler2D kvn_tex_plus_abc_kvn;\n"
                     "uniform sampler2D kvn_accum_buffer_1_kvn;\nuniform sampler2D kvn_accum_buffer_1_kvn;\n",
                     true,
                     "",
                     {"tex kvn_tex_plus_3_kvn 3", "tex kvn_tex_plus_abc_kvn 0", "tex kvn_accum_buffer_1_kvn 1",
                      "tex kvn_accum_buffer_1_kvn 1", "frame copies 4", "draw 0 2 2"},
                     {}},
        grammar_case{"Comments",
                     "/* uniform float kvn_millis_kvn; */ uniform float kvn_maxU_kvn; // uniform float kvn_a_kvn;\n"
                     "/*/uniform float kvn_maxV_kvn;\n"
                     "/* never closed\nuniform float kvn_framenumber_kvn;\n// uniform float kvn_milis_kvn;\n",
                     true,
                     "",
                     {"builtin kvn_maxU_kvn 2", "builtin kvn_maxV_kvn 3", "builtin kvn_framenumber_kvn 6"},
                     {}},
        grammar_case{"SkippedWithoutMessage",
                     "uniform float  kvn_milis_kvn;\nuniform lowp float kvn_milis_kvn;\n"
                     "uniform float kvn_milis_kvn = 1.0;\nuniform float kvn_milis;\nuniform float milis_kvn;\n"
                     "uniform float kvn_vertslider_Amount_0_1_kvn;\nuniform float kvn_a_b_c_d_e_f_g_kvn;\n"
                     "uniform vec4 kvn_colorcontrol_Tint_1_0_0_kvn;\nuniform vec3 kvn_milis_kvn;\n"
                     "uniform Sampler2D kvn_tex_missing_png_kvn;\nfloat kvn_milis_kvn;\nuniform float amount;\n"
                     "uniform float kvn_milis_kvn",
                     true,
                     "",
                     {},
                     {}},
        grammar_case{"UnknownBuiltin",
                     "uniform float kvn_maxU_kvn;\nuniform float kvn_milis_kvn;\nuniform float kvn_maxV_kvn;\n",
                     false,
                     "unknown uniform named milis Glow",
                     {"builtin kvn_maxU_kvn 2"},
                     {}},
        grammar_case{"UnknownWidgetType",
                     "uniform vec4 kvn_colorcontrol_Tint_1_0_0_1_kvn;\nuniform float kvn_fader_Amount_0_1_0_kvn;\n",
                     false,
                     "unknown effect widget type (token,fx name) fader,Glow",
                     {"colour Tint 1 0 0 1"},
                     {}},
        grammar_case{"ColourNumbersTakeNoMinus",
                     "uniform vec4 kvn_colorcontrol_Tint_n1_0_0_1_kvn;\n",
                     false,
                     "ill formatted number (token,fx name) n1,Glow",
                     {},
                     {}},
        grammar_case{"SliderNumberNotDecimal",
                     "uniform float kvn_vertslider_Amount_0_1_0a5_kvn;\n",
                     false,
                     "ill formatted number (token,fx name) 0a5,Glow",
                     {},
                     {}},
        grammar_case{"SliderNumberNotFinite",
                     "uniform float kvn_vertslider_Amount_ninf_1_0_kvn;\n",
                     false,
                     "ill formatted number (token,fx name) ninf,Glow",
                     {},
                     {}},
        grammar_case{"MissingPicture",
                     "uniform sampler2D kvn_tex_plus_0_kvn;\nuniform sampler2D kvn_tex_missing_png_kvn;\n",
                     false,
                     "corrupt shader missing aux texture Glowmissing.png Glow",
                     {"tex kvn_tex_plus_0_kvn 0", "frame copies 1"},
                     {"/fxtex/Glowmissing.png internal"}},
        // Picture names of other characters could lead out of the folder:
        // they are never opened.
        grammar_case{"PictureNameLeavingTheFolder",
                     "uniform sampler2D kvn_tex_../../etc/x_png_kvn;\n",
                     false,
                     "corrupt shader missing aux texture Glow../../etc/x.png Glow",
                     {},
                     {}},
        grammar_case{"PictureExtensionLeavingTheFolder",
                     "uniform sampler2D kvn_tex_x_/png_kvn;\n",
                     false,
                     "corrupt shader missing aux texture Glowx./png Glow",
                     {},
                     {}},
        // Buffer n is attachment 1 + n of at most 8: 0 to 6 exist.
        grammar_case{"AccumulationBufferPastTheAttachments",
                     "uniform sampler2D kvn_accum_buffer_0_kvn;\nuniform sampler2D kvn_accum_buffer_7_kvn;\n",
                     false,
                     "unsupported accumulation buffer (token,fx name) 7,Glow",
                     {"tex kvn_accum_buffer_0_kvn 0", "frame copies 1", "draw 0 1"},
                     {}},
        grammar_case{"AccumulationBufferNegative",
                     "uniform sampler2D kvn_accum_buffer_-1_kvn;\n",
                     false,
                     "unsupported accumulation buffer (token,fx name) -1,Glow",
                     {},
                     {}},
        grammar_case{"AccumulationBufferBeyondInt",
                     "uniform sampler2D kvn_accum_buffer_99999999999999999999_kvn;\n",
                     false,
                     "unsupported accumulation buffer (token,fx name) 99999999999999999999,Glow",
                     {},
                     {}}),
    [](const ::testing::TestParamInfo<grammar_case>& info) { return std::string(info.param.title); });

// Pack loading reads every stage into one effect: a declaration in two
// stages is recorded twice.
TEST(EffectGrammarStages, RecordsAccumulateOverTheStages) {
    const kvn_test::temp_home home;  // no programs on disk to restore without a GL context
    grammar_effect effect;
    wxString error;
    const std::string stage = "uniform float kvn_vertslider_Amount_0_1_0_kvn;\nuniform float kvn_millis_kvn;\n";
    // Asserted, because the counts below mean something only if both readings ran to their end.
    // One slider and one built-in per reading give two of each, since parse_uniforms neither
    // clears earlier records nor looks for duplicates.
    ASSERT_TRUE(effect.parse_uniforms(stage, error));
    ASSERT_TRUE(effect.parse_uniforms(stage, error));
    EXPECT_EQ(error, "");
    EXPECT_EQ(effect.get_parameters().size(), 2u);
    EXPECT_EQ(effect.get_builtins().size(), 2u);
}

// The system effects' stages (as their packs join them) read without a
// message: frame textures and built-in values only.
TEST(EffectGrammarStages, SystemEffectStagesRead) {
    const kvn_test::temp_home home;  // no programs on disk to restore without a GL context
    const char* resources = std::getenv("KVN_TEST_RESOURCES");
    // Building a path from a null pointer is undefined, so the test stops here when the variable
    // is not set.
    ASSERT_NE(resources, nullptr);
    const std::filesystem::path folder = std::filesystem::path(resources) / "shaders" / "system_effects";
    const auto text_of = [&folder](const char* file) { return kvn_test::read_file(folder / file); };
    const std::string vertex = text_of("system_effect.kvv");
    // Three readers times two main bodies make six fragments, so each reader is tried with both
    // bodies.
    for (const char* reader : {"bgra_frame.glsl", "yuv420_frame.glsl", "bgra_bottom_up_frame.glsl"})
        for (const char* main_body : {"single_frame_main.glsl", "slow_motion_main.glsl"}) {
            SCOPED_TRACE(std::string(reader) + " " + main_body);
            // A fresh effect for each pair keeps the counts below from including the records of
            // the pair before.
            grammar_effect effect;
            wxString error;
            const std::string fragment = text_of(reader) + text_of(main_body);
            // An empty text has no declaration to object to and would read without a message, so
            // it is ruled out before parsing.
            ASSERT_FALSE(fragment.empty());
            EXPECT_TRUE(effect.parse_uniforms(vertex, error));
            EXPECT_TRUE(effect.parse_uniforms(fragment, error));
            EXPECT_EQ(error, "");
            EXPECT_FALSE(effect.get_textures().empty());
            // Equal counts mean that no texture is a picture: a picture adds a texture record but
            // no frame copy.
            EXPECT_EQ(effect.get_textures().size(), effect.get_frame_textures().size());
            EXPECT_TRUE(effect.get_parameters().empty());
        }
}

}  // namespace
