// The effect manager's passes of the system effects on frames of one colour: slow motion
// between frames (packed and planar), the input texture without a media,
// and what it answers when it cannot draw.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clips/layers/kvn_layer_preload.h"
#include "foundation/gl/kvn_gl_scissor.h"
#include "kvn_sysfx_fixture.h"
#include "media/textures/kvn_streamtexture.h"

namespace {

using namespace kvn_sysfx_test;

// Draws system effects through the effect manager of the fixture and reads single texels back to
// compare them with colours worked out on the CPU. Tests with a media hand their frame textures to
// show_frames, which puts them behind the fixture's clip, and then call render with an effect name
// and a size. Other tests pass an input texture instead, or call the renderer with an owner of
// their own. The answer is an int that holds a texture name or a refusal, which is why is_applied
// is asked in many places before it is cast. The render size is shared with the renderer and
// changed in place, so a new value counts from the next call on.
constexpr int frame_size = 8;

rgba mix_colours(rgba a, rgba b, double amount) {
    rgba mixed{};
    for (int c = 0; c < 4; ++c) mixed[c] = static_cast<unsigned char>(a[c] + (b[c] - a[c]) * amount + 0.5);
    return mixed;
}

// The index is the frame number that the rows below name in from and to. Neighbours differ clearly
// in at least two channels, so a blend of the wrong pair misses the tolerance of 2.
const std::vector<rgba> frame_colours = {{200, 0, 0, 255}, {0, 200, 40, 255}, {20, 60, 240, 255}, {90, 90, 10, 255}};

// The whole part of position gives from and its fraction gives amount. After the last frame, to
// starts again at 0. At a whole position amount is 0, so the row names the same frame twice.
struct slow_motion_case {
    float position;  // the clip's frame position
    int from;        // frames blended
    int to;
    double amount;  // of the second
};

// The fixture is a gtest fixture already, so only the parameter interface is added; TestWithParam
// would bring in a second ::testing::Test base.
class SlowMotionPass : public sysfx_test, public ::testing::WithParamInterface<slow_motion_case> {};

TEST_P(SlowMotionPass, BlendsTheNeighbouringFramesByTheFraction) {
    const slow_motion_case& row = GetParam();
    std::vector<GLuint> frames;
    for (const rgba& colour : frame_colours) frames.push_back(solid_bgra_frame(frame_size, frame_size, colour));
    show_frames(frames, frame_size, frame_size, row.position);
    // Guards the premise: with the clip at another position the colours below would be compared
    // with the wrong pair of frames.
    ASSERT_FLOAT_EQ(clip->get_current_frame(), row.position);

    const int out = render("sys_FFMpegBGRASlowMotion", frame_size, frame_size);
    ASSERT_TRUE(kvn_effect_renderer::is_applied(out));
    const rgba expected = mix_colours(frame_colours[row.from], frame_colours[row.to], row.amount);
    EXPECT_TRUE(kvn_test::near_rgba(colour_of(static_cast<GLuint>(out), frame_size, frame_size, 3, 5), expected, 2));
}

// Position 3.25 is the wrap: a quarter of frame 0 over frame 3 gives red 90 + 110 * 0.25 = 117.5,
// rounded to 118, and the full colour {118, 68, 8, 255}.
INSTANTIATE_TEST_SUITE_P(Positions, SlowMotionPass,
                         ::testing::Values(slow_motion_case{1.5f, 1, 2, 0.5}, slow_motion_case{1.25f, 1, 2, 0.25},
                                           slow_motion_case{1.75f, 1, 2, 0.75}, slow_motion_case{2.0f, 2, 2, 0.0},
                                           slow_motion_case{3.25f, 3, 0, 0.25}));

// A planar frame of one luma value with neutral chroma.
GLuint grey_planar_frame(int width, int height, unsigned char luma) {
    // The picture is stored as plain bytes inside a texture of four-byte texels, so its row count
    // differs from the picture's height. The buffer starts as neutral chroma and the first width *
    // height bytes become luma. For 16 x 10 these are 160 bytes, or two and a half texture rows of
    // 64 bytes.
    const int rows = kvn_streamtexture::planar_rows(height);
    bytes layout(static_cast<std::size_t>(width) * 4 * rows, 128);
    std::fill_n(layout.begin(), width * height, luma);
    const GLuint texture =
        acquire_pooled_texture(width, rows, kvn_texture_usage::kept, kvn_texture_kind::uncompressed, GL_BGRA);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, rows, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, layout.data());
    return texture;
}

// Position 1.5 blends the black frame 1 with the white frame 2: luma 125.5, and (125.5 - 16) * 255
// / 219 is 127.5, hence 128 within the tolerance. Frame 0 is white as well, so the colour alone
// could not tell which neighbour was used.
TEST_F(sysfx_test, PlanarSlowMotionBlendsBlackAndWhiteFramesHalfway) {
    // Limited range: luma 16 is black, 235 white; halfway is mid grey.
    show_frames({grey_planar_frame(16, 10, 235), grey_planar_frame(16, 10, 16), grey_planar_frame(16, 10, 235)}, 16, 10,
                1.5f);
    const int out = render("sys_yuv420bgra_slomo", 16, 10);
    ASSERT_TRUE(kvn_effect_renderer::is_applied(out));
    EXPECT_TRUE(kvn_test::near_rgba(colour_of(static_cast<GLuint>(out), 16, 10, 7, 9), {128, 128, 128, 255}, 2));
    // The pass asked for the nearest frame and its neighbours.
    EXPECT_EQ(media->asked, (std::vector<std::pair<unsigned, int>>{{1, -1}, {2, 0}, {0, 1}}));
}

TEST_F(sysfx_test, WithoutMediaThePassReadsTheInputTexture) {
    const GLuint input = solid_bgra_frame(4, 2, {10, 120, 230, 255});
    // The canvas's scissor does not cut the pass, and the pass leaves the
    // framebuffer binding and the scissor as it found them.
    enable_scissor_test();
    set_scissor_rect(0.0f, 0.0f, 1.0f, 1.0f);
    const int out = render("sys_FFMpegBGRA", 0.0, 0.0, input);
    // Asked before the test switches the scissor off itself, or the check would say nothing about
    // the pass.
    EXPECT_TRUE(is_scissor_enabled());
    disable_scissor_test();
    GLint framebuffer = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    EXPECT_EQ(framebuffer, 0);
    ASSERT_TRUE(kvn_effect_renderer::is_applied(out));
    // Width and height were given as 0, and the result has the size of the input texture.
    EXPECT_EQ(pooled_texture_size(GL_TEXTURE_2D, static_cast<GLuint>(out)), std::make_pair(4, 2));
    EXPECT_TRUE(kvn_test::near_rgba(colour_of(static_cast<GLuint>(out), 4, 2, 3, 1), {10, 120, 230, 255}, 0));
}

// A given size is cut to whole pixels, not rounded: 5.9 by 3.2 makes a 5 by 3 texture. The colour
// is read at the last texel of the 12 by 6 result, x 11 and y 5, to show that the small input is
// stretched over the whole area.
TEST_F(sysfx_test, AZeroSizeTakesTheRenderSize) {
    render_size.size = {12, 6};
    const GLuint input = solid_bgra_frame(4, 2, {10, 120, 230, 255});
    const int at_render_size = render("sys_FFMpegBGRA", 0.0, 0.0, input);
    const int at_given_size = render("sys_FFMpegBGRA", 5.9, 3.2, input);
    render_size.size = {0, 0};
    EXPECT_EQ(pooled_texture_size(GL_TEXTURE_2D, static_cast<GLuint>(at_render_size)), std::make_pair(12, 6));
    EXPECT_EQ(pooled_texture_size(GL_TEXTURE_2D, static_cast<GLuint>(at_given_size)), std::make_pair(5, 3));
    EXPECT_TRUE(
        kvn_test::near_rgba(colour_of(static_cast<GLuint>(at_render_size), 12, 6, 11, 5), {10, 120, 230, 255}, 0));
}

// A preload clip as the renderer sees it: a clip with an activation flag.
class preload_owner : public kvn_clip, public kvn_layer_preload {
public:
    using kvn_clip::kvn_clip;
    // The type id and the activation flag are what the test varies or relies on; the remaining
    // overrides give fixed answers or do nothing, to satisfy the interface.
    int get_type_id() const override { return kvn_widget_kind::preload_clip; }
    bool is_activated() const override { return activated; }
    double get_layer_opacity() const override { return 1.0; }
    void set_layer_opacity(double) override {}
    void take_layer_settings(const kvn_layer&) override {}
    void take_clip_settings(kvn_clip&) override {}
    kvn_wptr<kvn_layer> play_onto(int, int) override { return {}; }
    bool activated = false;
};

// The expected sizes fit halving until the width is 512 or less: 1920 goes to 960 and then 480,
// 640 goes to 320, and 400 is left alone. Both sides shrink by the same factor, so the shape is
// kept.
TEST_F(sysfx_test, ARestingPreloadRendersAtTheReducedSize) {
    const GLuint input = solid_bgra_frame(4, 2, {10, 120, 230, 255});
    auto* preload = new preload_owner(services);
    const auto size_for = [&](double width, double height) {
        const int texture =
            renderer->renderWithFx(nullptr, input, "sys_FFMpegBGRA", kvn_wptr<kvn_widget>(preload), width, height);
        return pooled_texture_size(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    };
    render_size.size = {1920, 1080};
    EXPECT_EQ(size_for(1920, 1080), std::make_pair(480, 270));
    EXPECT_EQ(size_for(640, 360), std::make_pair(320, 180));
    EXPECT_EQ(size_for(0, 0), std::make_pair(480, 270)) << "no size: the render size, reduced";
    // The size asked next is one that was reduced above, so the flag alone makes the difference.
    preload->activated = true;
    EXPECT_EQ(size_for(640, 360), std::make_pair(640, 360));
    preload->activated = false;
    EXPECT_EQ(size_for(400, 300), std::make_pair(400, 300)) << "a size of 512 or less stays whole";
}

// Two kinds of answer are told apart: not_applied for a name the manager cannot draw, and the
// transparent texture for a known effect that has no picture to read.
TEST_F(sysfx_test, AnswersWhenNothingCanBeDrawn) {
    const std::int64_t pool_bytes = pooled_texture_bytes();
    EXPECT_EQ(render("Glow", 8, 8, blacktex()), kvn_effect_renderer::not_applied);
    EXPECT_EQ(render("sys_visual_finalizer", 8, 8, blacktex()), kvn_effect_renderer::not_applied);
    EXPECT_EQ(pooled_texture_bytes(), pool_bytes) << "an unknown effect draws nothing";
    EXPECT_EQ(render("Glow", 8, 8, blacktex()), kvn_effect_renderer::not_applied);
    // Glow was asked for twice in this test, yet one line is logged.
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "FX002: Shader does not exist Glow"), 1);

    // No media and no input texture, and a media whose frame is not ready:
    // the transparent texture, so the owner shows nothing.
    EXPECT_EQ(render("sys_FFMpegBGRA", 8, 8), static_cast<int>(transparent_texture()));
    // Texture 0 stands for a frame that is not ready. This has to come after the check without a
    // media, because the clip keeps the media from here on.
    show_frames({0}, 8, 8);
    EXPECT_EQ(render("sys_FFMpegBGRA", 8, 8), static_cast<int>(transparent_texture()));
    EXPECT_EQ(renderer->renderWithFx(nullptr, blacktex(), "sys_FFMpegBGRA", {}, 8, 8),
              static_cast<int>(transparent_texture()))
        << "no owner";

    EXPECT_FALSE(kvn_effect_renderer::is_applied(0));
    EXPECT_FALSE(kvn_effect_renderer::is_applied(kvn_effect_renderer::not_applied));
}

TEST_F(sysfx_test, MultiplePassesAreTheSlowMotionForms) {
    EXPECT_FALSE(renderer->has_multiple_passes("sys_FFMpegBGRA"));
    EXPECT_FALSE(renderer->has_multiple_passes("sys_yuv420bgra"));
    EXPECT_TRUE(renderer->has_multiple_passes("sys_FFMpegBGRASlowMotion"));
    EXPECT_TRUE(renderer->has_multiple_passes("sys_yuv420bgra_slomo"));
    EXPECT_FALSE(renderer->has_multiple_passes("Glow"));
    // The list holds the no effect entry alone, although the system names asked above are known to
    // the manager.
    EXPECT_EQ(renderer->get_effect_names()->size(), 1u) << "system effects are not listed";
    EXPECT_EQ(renderer->get_effect_names()->Item(0), "0-No-Effect");
    EXPECT_FALSE(renderer->get_parameter_widgets("sys_FFMpegBGRA", kvn_wptr<kvn_widget>(clip), 0));
}

TEST_F(sysfx_test, WithoutTheEffectsFolderNothingIsApplied) {
    // Replaces the fixture's renderer for this test only, as gtest builds a new fixture object for
    // the next one.
    renderer = std::make_unique<kvn_effectmanager>(wxString(KVN_TEST_EFFECTS_FOLDER) + "nowhere/", render_size, dialogs,
                                                   **cfg);
    const GLuint input = solid_bgra_frame(2, 2, {1, 2, 3, 255});
    EXPECT_EQ(render("sys_FFMpegBGRA", 2, 2, input), kvn_effect_renderer::not_applied);
    EXPECT_EQ(render("sys_FFMpegBGRA", 2, 2, input), kvn_effect_renderer::not_applied);
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "FX002: Shader does not exist sys_FFMpegBGRA"), 1)
        << "logged once a second";
}

// Frames of one colour cannot show a flip, so this one has two different rows: the no effect pass
// leaves red in row 0, while the movie effect brings blue there.
TEST_F(sysfx_test, NoEffectPassKeepsTheRowOrderThatMovieFramesTurn) {
    // Two rows: red first, blue second.
    const rgba red{200, 30, 20, 255};
    const rgba blue{10, 40, 220, 255};
    bytes pixels;
    // The channel order 2, 1, 0, 3 turns the rgba colours into BGRA bytes, so red is stored as 20,
    // 30, 200, 255.
    for (const rgba& colour : {red, red, blue, blue})
        for (int channel : {2, 1, 0, 3}) pixels.push_back(colour[channel]);
    show_frames({frame_texture(2, 2, pixels)}, 2, 2);

    const int kept = render("0-No-Effect", 2, 2);
    ASSERT_TRUE(kvn_effect_renderer::is_applied(kept));
    EXPECT_TRUE(kvn_test::near_rgba(colour_of(static_cast<GLuint>(kept), 2, 2, 0, 0), red, 1));
    EXPECT_TRUE(kvn_test::near_rgba(colour_of(static_cast<GLuint>(kept), 2, 2, 0, 1), blue, 1));
    EXPECT_FALSE(renderer->has_multiple_passes("0-No-Effect"));

    const int turned = render("sys_FFMpegBGRA", 2, 2);
    ASSERT_TRUE(kvn_effect_renderer::is_applied(turned));
    EXPECT_TRUE(kvn_test::near_rgba(colour_of(static_cast<GLuint>(turned), 2, 2, 0, 0), blue, 1));
}

}  // namespace
