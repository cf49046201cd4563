// Which declarations of a stage text the system effects feed, in the
// effect packs' naming; and the refusal of names nothing here would feed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/kvn_system_effect_uniforms.h"

namespace {

// Runs the uniform parser over short shader texts and compares the return value, the error text
// and the collected records with the row. The records are flattened to pairs of name and number,
// and the vectors are compared in order, so the parser has to keep the order of the declarations.
// A refused text is checked for its records too: parsing stops at the first name that is refused,
// and what was read before it stays.
struct uniforms_case {
    const char* text;
    bool read;
    std::vector<std::pair<std::string, int>> textures;  // name, offset
    std::vector<std::pair<std::string, int>> builtins;  // name, number
    const char* error;
};

class SystemEffectUniforms : public ::testing::TestWithParam<uniforms_case> {};

TEST_P(SystemEffectUniforms, ReadsTheFedNamesOnly) {
    const uniforms_case& row = GetParam();
    kvn_system_effect_uniforms uniforms;
    // Starts empty and has to stay empty for the accepted texts, whose rows expect "".
    std::string error;
    EXPECT_EQ(parse_system_effect_uniforms(uniforms, row.text, "sys_Test", error), row.read);
    EXPECT_EQ(error, row.error);
    std::vector<std::pair<std::string, int>> textures, builtins;
    for (const auto& record : uniforms.textures) textures.emplace_back(record.uniform_name, record.offset);
    for (const auto& record : uniforms.builtins) builtins.emplace_back(record.uniform_name, record.builtin);
    EXPECT_EQ(textures, row.textures);
    EXPECT_EQ(builtins, row.builtins);
}

// The word in a texture name gives the sign of its offset: minus_1 is -1 and plus_12 is 12. A tab
// serves as well as a blank after uniform. The names inside the comments of the second text are
// ones that later rows refuse, so reading them as code would fail that row. The fourth text shows
// the stop: footageframelength is kept, milis is refused, and maxU after it is not collected. An
// unknown name is reported without its prefix and suffix, a known form that is not fed with its
// full name.
INSTANTIATE_TEST_SUITE_P(
    Declarations, SystemEffectUniforms,
    ::testing::Values(
        uniforms_case{"uniform sampler2D kvn_tex_minus_1_kvn;\nuniform sampler2D kvn_tex_plus_0_kvn;\n"
                      "uniform\tsampler2D kvn_tex_plus_12_kvn;\nuniform float kvn_framenumber_kvn;\n"
                      "uniform float kvn_footagesizeX_kvn;\nvoid main() { gl_FragColor = vec4(1.0); }\n",
                      true,
                      {{"kvn_tex_minus_1_kvn", -1}, {"kvn_tex_plus_0_kvn", 0}, {"kvn_tex_plus_12_kvn", 12}},
                      {{"kvn_framenumber_kvn", 6}, {"kvn_footagesizeX_kvn", 7}},
                      ""},
        // Comments, two blanks, qualifiers, other names: not declarations here.
        uniforms_case{"/* uniform float kvn_millis_kvn; */\n// uniform float kvn_milis_kvn;\n"
                      "uniform float  kvn_footagesizeY_kvn;\nuniform lowp float kvn_maxU_kvn;\n"
                      "uniform float amount;\nuniform float kvn_millis;\nuniform vec4 kvn_colour_kvn;\n",
                      true,
                      {},
                      {},
                      ""},
        // An unclosed block comment is read as code.
        uniforms_case{"/* open\nuniform float kvn_maxV_kvn;\n", true, {}, {{"kvn_maxV_kvn", 3}}, ""},
        uniforms_case{"uniform float kvn_footageframelength_kvn;\nuniform float kvn_milis_kvn;\n"
                      "uniform float kvn_maxU_kvn;\n",
                      false,
                      {},
                      {{"kvn_footageframelength_kvn", 9}},
                      "unknown uniform named milis sys_Test"},
        uniforms_case{"uniform float kvn_millis_kvn;\n",
                      false,
                      {},
                      {},
                      "uniform not fed to system effects kvn_millis_kvn sys_Test"},
        uniforms_case{"uniform float kvn_vertslider_Amount_0_1_0x5_kvn;\n",
                      false,
                      {},
                      {},
                      "uniform not fed to system effects kvn_vertslider_Amount_0_1_0x5_kvn sys_Test"},
        uniforms_case{"uniform sampler2D kvn_accum_buffer_0_kvn;\n",
                      false,
                      {},
                      {},
                      "uniform not fed to system effects kvn_accum_buffer_0_kvn sys_Test"},
        uniforms_case{"uniform sampler2D kvn_tex_noise_png_kvn;\n",
                      false,
                      {},
                      {},
                      "uniform not fed to system effects kvn_tex_noise_png_kvn sys_Test"}));

}  // namespace
