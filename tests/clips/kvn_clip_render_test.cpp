// The clip's render step against a recording effect renderer: once a
// frame, black without media, the media shader chosen by speed, override
// and multi-pass first effect, the chain in order with the finalizer last,
// and passes that draw nothing.
#include <string>
#include <vector>

#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_scissor.h"
#include "foundation/gl/kvn_gl_state.h"
#include "kvn_cliprender_fixture.h"
#include "widgetkinds/sliders/kvn_slider.h"

namespace {

using namespace kvn_cliprender_test;

TEST_F(cliprender_test, RendersOncePerFrameHoweverManyLayersAsk) {
    give_movie();
    clip->set_speed(1.0f);
    render_next_frame();
    // No new frame has begun, so this call must add no pass and leave the texture of the first
    // call in place.
    clip->render_effects();  // a second layer of another track, same frame
    ASSERT_EQ(fake.passes.size(), 1u);
    const recording_renderer::pass& first = fake.passes.front();
    EXPECT_EQ(first.media, movie.get());
    // The media pass comes first in the chain, so there is no earlier texture to read and its
    // input is 0.
    EXPECT_EQ(first.input, 0u);
    EXPECT_EQ(first.owner, clip);
    EXPECT_EQ(first.width, 320.0);
    EXPECT_EQ(first.height, 180.0);
    // Unless told otherwise the recording renderer answers 1000 plus the number of the pass,
    // counted across frames: 1001 here and 1002 after the next frame.
    EXPECT_EQ(clip->get_output_texture(), 1001u);

    render_next_frame();
    EXPECT_EQ(fake.passes.size(), 2u);
    EXPECT_EQ(clip->get_output_texture(), 1002u);
}

TEST_F(cliprender_test, WithoutMediaTheClipShowsBlackAndRunsNoEffect) {
    // Two effects are set so that the empty pass list is due to the missing media and not to an
    // empty chain.
    clip->set_effect_names({"Glow", "Wave"});
    render_next_frame();
    EXPECT_TRUE(fake.passes.empty());
    EXPECT_EQ(clip->get_output_texture(), blacktex());
    // Black is a texture of its own; were it 0, the comparison above could pass with no texture at
    // all.
    EXPECT_NE(blacktex(), 0u);
}

TEST_F(cliprender_test, RenderLeavesMatricesViewportScissorAndFramebufferAsFound) {
    give_movie();
    // Values that the 320 by 180 render would not leave behind by chance, so a viewport that is
    // not restored shows.
    set_viewport_int(3, 4, 50, 40);
    enable_scissor_test();
    matrix_mode_projection();
    load_identity_matrix();
    matrix_mode_modelview();
    load_identity_matrix();
    // The depths are compared before and after, which catches a push without its pop, or the
    // reverse.
    const std::size_t modelview_depth = get_matrix_stack(GL_MODELVIEW_MATRIX).size();
    const std::size_t projection_depth = get_matrix_stack(GL_PROJECTION_MATRIX).size();
    render_next_frame();
    EXPECT_EQ(get_matrix_stack(GL_MODELVIEW_MATRIX).size(), modelview_depth);
    EXPECT_EQ(get_matrix_stack(GL_PROJECTION_MATRIX).size(), projection_depth);
    const kvn_gl_area viewport = get_viewport();
    EXPECT_EQ(viewport.x, 3.0f);
    EXPECT_EQ(viewport.width, 50.0f);
    EXPECT_TRUE(is_scissor_enabled());
    // Starts at -1 so that a query that wrote nothing cannot pass for framebuffer 0.
    GLint framebuffer = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    EXPECT_EQ(framebuffer, 0);
    // The test switched the scissor on itself and switches it off again, so that the GL state does
    // not carry over.
    disable_scissor_test();
}

struct shader_case {
    const char* label;
    float speed;
    bool slow_motion_supported;
    const char* override_name;
    bool multi_pass_first;
    // Matters when the first effect is multi-pass: it can read the media itself only if no
    // conversion is needed.
    bool needs_conversion;
    // The media pass's shader ("" none); then whether the first effect
    // reads the media itself.
    const char* media_pass;
    bool first_effect_reads_media;
};

class ShaderChoice : public cliprender_test, public ::testing::WithParamInterface<shader_case> {};

TEST_P(ShaderChoice, PicksTheMediaPass) {
    const shader_case& row = GetParam();
    shader_media& media = give_movie();
    media.slow_motion = row.slow_motion_supported;
    media.conversion = row.needs_conversion;
    clip->set_speed(row.speed);
    clip->set_shader_override(row.override_name);
    clip->set_effect_names({"Kaleido"});
    if (row.multi_pass_first) fake.multi_pass.insert("Kaleido");

    render_next_frame();
    const std::string media_pass = row.media_pass;
    // One pass when the effect reads the media itself, otherwise the media pass and the effect.
    // The effect is therefore the last entry in both cases.
    ASSERT_EQ(fake.passes.size(), media_pass.empty() ? 1u : 2u);
    if (!media_pass.empty()) {
        EXPECT_EQ(fake.passes[0].name, wxString(row.media_pass));
        EXPECT_EQ(fake.passes[0].media, &media);
    }
    const recording_renderer::pass& effect = fake.passes.back();
    EXPECT_EQ(effect.name, "Kaleido");
    // An effect behind a media pass gets no media, since it works on the texture that pass
    // answered.
    EXPECT_EQ(effect.media, row.first_effect_reads_media ? &media : nullptr);
    EXPECT_EQ(clip->get_output_texture(), static_cast<unsigned>(effect.answer));
}

// The slow shader needs support and a speed between stopped and full in either direction: 0.5 and
// -0.5 take it, 0 and 1 do not. An override replaces either choice. A multi-pass first effect
// outranks both: with raw media the media pass falls away, even with an override set, and with
// media that needs conversion the plain "sys_media" runs, even at 0.5.
INSTANTIATE_TEST_SUITE_P(
    Media, ShaderChoice,
    ::testing::Values(shader_case{"HalfSpeedSlowMotion", 0.5f, true, "", false, true, "sys_media_slow", false},
                      shader_case{"BackwardsHalfSpeed", -0.5f, true, "", false, true, "sys_media_slow", false},
                      shader_case{"FullSpeed", 1.0f, true, "", false, true, "sys_media", false},
                      shader_case{"Stopped", 0.0f, true, "", false, true, "sys_media", false},
                      shader_case{"NoSlowMotionShader", 0.5f, false, "", false, true, "sys_media", false},
                      shader_case{"OverrideAtHalfSpeed", 0.5f, true, "sys_step", false, true, "sys_step", false},
                      shader_case{"OverrideAtFullSpeed", 1.0f, true, "sys_step", false, true, "sys_step", false},
                      shader_case{"MultiPassNeedsConversion", 0.5f, true, "", true, true, "sys_media", false},
                      shader_case{"MultiPassRaw", 1.0f, true, "", true, false, "", true},
                      shader_case{"MultiPassRawBeatsOverride", 0.5f, true, "sys_step", true, false, "", true}),
    [](const ::testing::TestParamInfo<shader_case>& info) { return std::string(info.param.label); });

TEST_F(cliprender_test, ChainRunsInOrderSkippingEmptySlotsWithTheFinalizerLast) {
    give_movie();
    clip->set_speed(1.0f);
    // "0-No-Effect" stands for an empty slot; the two of them, one in front and one in the middle,
    // must leave no pass and no gap in the chain.
    clip->set_effect_names({"0-No-Effect", "Glow", "0-No-Effect", "Wave"});
    auto* red = new value_widget;
    fake.parameters[{"sys_visual_finalizer", 0}] = red;
    // The notification from the red control, carrying 0.25, is what turns the finalizer on. It is
    // not among the effect names set above, yet it runs as the last pass.
    clip->receive_notification({static_cast<float>(kvn_clip::red_index), 0.25f, 0.0f, 4.0f});
    ASSERT_TRUE(clip->is_finalizer_active());

    render_next_frame();
    EXPECT_EQ(fake.pass_names(), (std::vector<wxString>{"sys_media", "Glow", "Wave", "sys_visual_finalizer"}));
    // Starts at 1 because the media pass has no predecessor. From there each pass reads the
    // previous answer: "Glow" gets 1001, "Wave" 1002 and the finalizer 1003.
    for (std::size_t i = 1; i < fake.passes.size(); ++i) {
        EXPECT_EQ(fake.passes[i].input, static_cast<unsigned>(fake.passes[i - 1].answer)) << i;
        EXPECT_EQ(fake.passes[i].media, nullptr) << i;
        EXPECT_EQ(fake.passes[i].width, 320.0) << i;
    }
    EXPECT_EQ(clip->get_output_texture(), static_cast<unsigned>(fake.passes.back().answer));
}

TEST_F(cliprender_test, APassThatDrawsNothingKeepsTheTextureSoFar) {
    give_movie();
    clip->set_speed(1.0f);
    clip->set_effect_names({"Glow", "Wave", "Kaleido"});
    // Both ways of drawing nothing are covered, not_applied in the middle of the chain and a plain
    // 0 at its end.
    fake.answers["Glow"] = kvn_effect_renderer::not_applied;
    fake.answers["Kaleido"] = 0;
    render_next_frame();
    // All four passes are still asked. "Wave" is the third of them and so answers 1003, although
    // "Glow" before it drew nothing.
    ASSERT_EQ(fake.passes.size(), 4u);
    EXPECT_EQ(fake.passes[2].name, "Wave");
    EXPECT_EQ(fake.passes[2].input, 1001u);  // the media pass's, not -33
    EXPECT_EQ(fake.passes[3].input, 1003u);  // Wave's
    EXPECT_EQ(clip->get_output_texture(), 1003u);
}

TEST_F(cliprender_test, AMediaPassThatDrawsNothingShowsBlackAndRunsNoEffect) {
    give_movie();
    clip->set_speed(1.0f);
    clip->set_effect_names({"Glow"});
    // Unlike a failing effect, a failing media pass has no earlier texture to fall back on, so
    // "Glow" is not asked at all.
    fake.answers["sys_media"] = kvn_effect_renderer::not_applied;
    render_next_frame();
    EXPECT_EQ(fake.pass_names(), (std::vector<wxString>{"sys_media"}));
    EXPECT_EQ(clip->get_output_texture(), blacktex());
}

TEST_F(cliprender_test, AnOverrideOfNoInstalledEffectLeavesTheMediasOwnPass) {
    give_movie();
    clip->set_speed(1.0f);
    clip->set_shader_override("transition_gone");
    fake.answers["transition_gone"] = kvn_effect_renderer::not_applied;
    render_next_frame();
    // The override is tried first, and when it draws nothing the media's own shader follows within
    // the same frame, so the clip does not go black.
    EXPECT_EQ(fake.pass_names(), (std::vector<wxString>{"transition_gone", "sys_media"}));
    EXPECT_EQ(clip->get_output_texture(), static_cast<unsigned>(fake.passes.back().answer)) << "drawn as before";
    EXPECT_EQ(clip->get_shader_override(), "transition_gone") << "the name stays for when the effect comes";
}

TEST_F(cliprender_test, ARawMultiPassClipRendersFromItsFirstFrame) {
    shader_media& media = give_movie();
    media.conversion = false;
    clip->set_speed(1.0f);
    clip->set_effect_names({"Kaleido", "Wave"});
    // With raw media and a multi-pass first effect no media pass runs, so "Kaleido" is pass one
    // and its answer, 1001, is what "Wave" reads.
    fake.multi_pass.insert("Kaleido");
    render_next_frame();
    ASSERT_EQ(fake.pass_names(), (std::vector<wxString>{"Kaleido", "Wave"}));
    EXPECT_EQ(fake.passes[0].media, &media);
    EXPECT_EQ(fake.passes[1].input, 1001u);
    EXPECT_EQ(clip->get_output_texture(), 1002u);
}

}  // namespace
