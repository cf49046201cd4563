// A clip's media frames through a pack: the output keeps the frame's rows
// as they are stored (first stored row at the bottom, as every texture of
// the program), except HAP frames read by an effect with a frame offset
// above 0, which come out flipped.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "kvn_effectmanager_fixture.h"

namespace {

using namespace kvn_effectmanager_test;

const rgba frames_first_row{250, 0, 0, 255};
const rgba frames_second_row{0, 250, 0, 255};

// Two frames of one texture whose first stored row is red, its second
// green; of the media kind the test names.
class two_row_media : public kvn_test::clip_fake_media {
public:
    two_row_media(int kind, GLuint frame_texture) : clip_fake_media(2, 40.0f, kind), texture(frame_texture) {
        width = 2;
        height = 2;
    }
    void loadFrameIntoTexture(unsigned& frame, clip_ref /*clip*/, int /*offset*/) override { frame = texture; }
    GLuint texture;
};

struct frames_case {
    const char* title;
    int kind;
    const char* uniform;  // the frame texture the pack reads
    rgba bottom;          // the output's bottom row
};

void PrintTo(const frames_case& row, std::ostream* out) { *out << row.title; }

class EffectManagerFrames : public manager_test, public ::testing::WithParamInterface<frames_case> {};

TEST_P(EffectManagerFrames, KeepTheStoredRowOrder) {
    const frames_case& row = GetParam();
    const std::string uniform = row.uniform;
    write_fragment_pack("Frames", "#version 130\nuniform sampler2D " + uniform +
                                      ";\nvoid main() { gl_FragColor = texture2D(" + uniform +
                                      ", gl_TexCoord[0].st); }\n");
    kvn_effectmanager& effects = make_manager();

    std::vector<unsigned char> pixels;
    for (const rgba& colour : {frames_first_row, frames_first_row, frames_second_row, frames_second_row})
        pixels.insert(pixels.end(), colour.begin(), colour.end());
    const GLuint texture =
        acquire_pooled_texture(2, 2, kvn_texture_usage::kept, kvn_texture_kind::uncompressed, GL_RGBA8);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    two_row_media media(row.kind, texture);
    clip->set_media(&media, true);

    const int out = effects.renderWithFx(&media, 0, "Frames", kvn_wptr<kvn_widget>(clip), 2, 2);
    ASSERT_TRUE(kvn_effect_renderer::is_applied(out));
    EXPECT_TRUE(kvn_test::near_rgba(colour_at(static_cast<GLuint>(out), 2, 2, 1, 0), row.bottom, 2));
    clip->set_media(nullptr, true);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, EffectManagerFrames,
    ::testing::Values(frames_case{"Movie", kvn_media_kind::movie, "kvn_tex_plus_0_kvn", frames_first_row},
                      frames_case{"MovieAhead", kvn_media_kind::movie, "kvn_tex_plus_1_kvn", frames_first_row},
                      frames_case{"Hap", kvn_media_kind::hap, "kvn_tex_plus_0_kvn", frames_first_row},
                      frames_case{"HapAhead", kvn_media_kind::hap, "kvn_tex_plus_1_kvn", frames_second_row}),
    [](const ::testing::TestParamInfo<frames_case>& info) { return std::string(info.param.title); });

}  // namespace

namespace {

using namespace kvn_effectmanager_test;

TEST_F(manager_test, ATextureUniformTheCompilerRemovedGivesTheTransparentTexture) {
    // Declared and never read: the program lacks it, and every pass shows
    // nothing rather than a picture bound on the wrong unit.
    write_fragment_pack("Unread",
                        "#version 130\nuniform sampler2D kvn_tex_plus_0_kvn;\n"
                        "void main() { gl_FragColor = vec4(1, 0, 0, 1); }\n");
    kvn_effectmanager& effects = make_manager();
    const GLuint input = solid_texture(2, 2, {0, 0, 255, 255});
    for (int frame = 0; frame < 2; ++frame)
        EXPECT_EQ(effects.renderWithFx(nullptr, input, "Unread", kvn_wptr<kvn_widget>(master), 2, 2),
                  static_cast<int>(transparent_texture()));
}

}  // namespace

namespace {

using namespace kvn_effectmanager_test;

TEST_F(manager_test, ParameterValuesComeWithEveryColourSlider) {
    // What a clip hands the remote state: sliders by their normalised
    // value, colour controls by each of their sliders.
    write_fragment_pack("Tinted",
                        "#version 130\nuniform float kvn_vertslider_Gain_0_10_0x25_kvn;\n"
                        "uniform vec4 kvn_colorcontrol_Tint_1_0_0_1_kvn;\n"
                        "void main() { gl_FragColor = kvn_colorcontrol_Tint_1_0_0_1_kvn * "
                        "kvn_vertslider_Gain_0_10_0x25_kvn; }\n");
    kvn_effect_renderer& renderer = make_manager();
    std::map<std::string, float> values;
    renderer.collect_parameter_values("/kvn/layer/1/clip/effect/1", values, "Tinted", kvn_wptr<kvn_widget>(clip));
    EXPECT_FLOAT_EQ(values.at("/kvn/layer/1/clip/effect/1/param/1"), 0.25f);
    EXPECT_FLOAT_EQ(values.at("/kvn/layer/1/clip/effect/1/param/2/red"), 1.0f);
    EXPECT_FLOAT_EQ(values.at("/kvn/layer/1/clip/effect/1/param/2/blue"), 0.0f);
    EXPECT_EQ(values.count("/kvn/layer/1/clip/effect/1/param/2"), 0u);
    EXPECT_EQ(values.size(), 8u);

    values.clear();
    renderer.collect_parameter_values("/x", values, "Missing", kvn_wptr<kvn_widget>(clip));
    EXPECT_TRUE(values.empty());
}

}  // namespace
