// A track's composition drawn for real with the shipped snippets: solid
// colour clips stacked in slots, read back from the track's output texture,
// its shaded preview and a patch's preview stripes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "foundation/gl/kvn_gl_capability_guard.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/glsl/kvn_shader_program_cache.h"
#include "kvn_track_fixture.h"

namespace {

using kvn_track_test::fake_patch;
using kvn_track_test::track_test;
using track_rgba = kvn_test::rgba;

::testing::AssertionResult near(const track_rgba& got, const track_rgba& want, int tolerance = 3) {
    return kvn_test::near_rgba(got, want, tolerance);
}

// One cache key can hold several programs, so the sizes of the entries are added up instead of
// counting the keys.
std::size_t cached_programs() {
    std::size_t n = 0;
    for (const auto& [key, entries] : shader_program_cache()) n += entries.size();
    return n;
}

class TrackRender : public track_test {
protected:
    // The second check is needed because copying the shipped snippets asserts that
    // KVN_TEST_RESOURCES is set. The files must be in place before the manager is made. Crossfade
    // is off, so setting one track's fader does not move the other's.
    void SetUp() override {
        track_test::SetUp();
        if (HasFatalFailure()) return;
        use_shipped_snippets();
        if (HasFatalFailure()) return;
        configure(2, 4, false);
        make_manager();
    }
    // The manager goes first, then the textures its clips showed, and the base TearDown last,
    // because deleting textures needs the GL window that it takes down.
    void TearDown() override {
        manager.reset();
        for (GLuint t : textures) glDeleteTextures(1, &t);
        track_test::TearDown();
    }

    // A texture of one colour.
    GLuint solid(const track_rgba& colour) {
        textures.push_back(make_source({colour, colour, colour, colour}));
        return textures.back();
    }
    // The returned reference is good only while the layer stays on its track. The aspect mode is
    // set explicitly so that the colours read back do not depend on the default.
    kvn_layer& place(kvn_track& t, const track_rgba& colour, int slot) {
        kvn_layer& layer = *t.place_clip(make_clip(solid(colour)), slot);
        layer.AspectMode.set_selection(kvn_layer_scale_mode::fill);
        return layer;
    }
    // Every call renders the track again, so a change made just before it is already in the pixel
    // returned. At 32 x 32 that pixel is (16, 16).
    track_rgba centre_of(kvn_track& t) {
        t.render();
        const auto [w, h] = render_size;
        return kvn_test::pixel_at(kvn_test::read_texture(t.get_output_texture(), w, h), w, w / 2, h / 2);
    }

    std::vector<GLuint> textures;
};

TEST_F(TrackRender, AnEmptyTrackIsOpaqueBlack) {
    kvn_track& t = track(0);
    t.render();
    ASSERT_NE(t.get_output_texture(), 0u);
    const auto [w, h] = render_size;
    const auto pixels = kvn_test::read_texture(t.get_output_texture(), w, h);
    int wrong = 0;
    for (int y = 0; y < h; ++y) {
        // Mismatches are summed and checked once, so a wrong picture gives one failure instead of
        // up to 32 x 32 = 1024. The tolerance is 0 because nothing is blended here.
        for (int x = 0; x < w; ++x) wrong += !near(kvn_test::pixel_at(pixels, w, x, y), {0, 0, 0, 255}, 0);
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_FALSE(t.compile_pending());
    EXPECT_FALSE(t.wipe_shader_pending());
}

// An empty track's picture cannot change from frame to frame: it is drawn
// once per render size and kept, and a layer placed on it is shown at once.
TEST_F(TrackRender, AnEmptyTrackIsDrawnOncePerRenderSize) {
    kvn_track& t = track(0);
    t.render();
    const GLuint first = t.get_output_texture();
    // Whatever lands in the kept picture between frames stays there.
    const auto [w, h] = render_size;
    // The grey is a marker written straight into the track's output: a redraw would turn it black
    // again, so finding 128 after the next render proves that the picture was kept. The buffer
    // holds 32 x 32 x 4 = 4096 bytes.
    const std::vector<unsigned char> grey(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0x80);
    glBindTexture(GL_TEXTURE_2D, first);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, grey.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    t.render();
    EXPECT_EQ(t.get_output_texture(), first);
    EXPECT_TRUE(near(kvn_test::pixel_at(kvn_test::read_texture(first, w, h), w, w / 2, h / 2), {128, 128, 128, 128}))
        << "the second frame drew the empty track again";

    // Halving gives 16 x 16, so the centre is now (8, 8). Black there shows that the kept picture
    // is tied to the size it was drawn at.
    render_size = {w / 2, h / 2};
    t.render();
    EXPECT_TRUE(
        near(kvn_test::pixel_at(kvn_test::read_texture(t.get_output_texture(), w / 2, h / 2), w / 2, w / 4, h / 4),
             {0, 0, 0, 255}))
        << "a new render size draws the black picture anew";

    render_size = {w, h};
    kvn_layer& layer = place(t, {0, 0, 255, 255}, 1);
    EXPECT_TRUE(near(centre_of(t), {0, 0, 255, 255})) << "a layer placed on the empty track";
    // Removing the last layer must bring back black, not the blue of the last composition.
    t.remove_layer(kvn_wptr<kvn_layer>(&layer));
    EXPECT_TRUE(near(centre_of(t), {0, 0, 0, 255})) << "the track empty again";
}

TEST_F(TrackRender, LayersStackBottomSlotFirstWithTheirOpacity) {
    kvn_track& t = track(0);
    place(t, {255, 0, 0, 255}, 0);
    EXPECT_TRUE(near(centre_of(t), {255, 0, 0, 255}));

    kvn_layer& top = place(t, {0, 255, 0, 255}, 2);
    EXPECT_TRUE(near(centre_of(t), {0, 255, 0, 255})) << "an opaque layer covers what lies below";

    // Mixing at 0.5 gives 255 x 0.5 = 127.5 for both red and green, hence 128 for each within the
    // tolerance. The track's alpha stays at 255.
    top.Opacity.setValue(0.5f);
    EXPECT_TRUE(near(centre_of(t), {128, 128, 0, 255})) << "half the layer over the red";

    // Slot 0 is already taken by the red layer. The half-opaque green must end up beneath it,
    // where the opaque red hides it completely.
    t.move_layer(2, 0);
    EXPECT_TRUE(near(centre_of(t), {255, 0, 0, 255})) << "the green moved below the red";

    kvn_layer& translucent = place(t, {0, 0, 255, 128}, 3);
    (void)translucent;
    // The blue texel's alpha is 128 / 255, about 0.502, so red keeps 255 x 0.498 = 127 and blue
    // adds 128.
    EXPECT_TRUE(near(centre_of(t), {127, 0, 128, 255})) << "the texel's alpha weighs the layer too";
}

TEST_F(TrackRender, ReturningToAnEarlierLayoutCompilesNothing) {
    // Count from nothing: earlier runs left programs in the disk cache.
    shader_program_cache().clear();
    kvn_track& t = track(0);
    place(t, {255, 0, 0, 255}, 0);
    t.render();
    const std::size_t one_layer = cached_programs();
    EXPECT_EQ(one_layer, 2u) << "the composition and the output shader";
    const kvn_wptr<kvn_layer> second = t.place_clip(make_clip(solid({0, 0, 255, 255})), 3);
    second->Mode.set_selection(2);
    t.render();
    const std::size_t two_layers = cached_programs();
    // The second layer changes the composition only, so one program is added and the output shader
    // is reused, even though the new layer also has another mode.
    EXPECT_EQ(two_layers, one_layer + 1);
    t.remove_layer(second);
    t.render();
    // With the second layer gone the track is back at its first layout, whose program is still
    // cached, so the count must not move.
    EXPECT_EQ(cached_programs(), two_layers);
    place(track(1), {0, 255, 0, 255}, 0);
    track(1).render();
    EXPECT_EQ(cached_programs(), two_layers) << "the other track shares the one-layer program";
}

TEST_F(TrackRender, ProgramsThatDoNotBuildAreReportedUnderTheirNamesAndNotRetried) {
    struct broken_case {
        const char* what;
        int layer_count;
        const char* wipe_modes;  // null: the shipped file
        const char* program_name;
    };
    // The extra wipe has a heading but neither of its two functions, so selecting it must make the
    // output shader fail to build. It stands last in the file, which is why the loop selects the
    // last entry. The string has to outlive the table, which keeps only a pointer to its
    // characters.
    const std::string ghost_wipe = std::string(kvn_track_test::test_wipe_modes) + "//--ghost\n";
    // The row with null must come first: null leaves the wipe file as it is, and nothing restores
    // the shipped one after the other row has overwritten it.
    const broken_case cases[] = {
        {"no layer slots: arrays of size 0", 0, nullptr, "track::compile"},
        {"a wipe without its functions", 4, ghost_wipe.c_str(), "kvn_track::on_change_wipemode"},
    };
    for (const broken_case& c : cases) {
        SCOPED_TRACE(c.what);
        // The old manager is dropped before the files and settings change, and the new one is made
        // after them, so that each row starts with what it asks for.
        manager.reset();
        if (c.wipe_modes) kvn_test::write_file(folder / "layer-wipe-track" / "wipemodes.txt", c.wipe_modes);
        configure(1, c.layer_count, false);
        make_manager();
        kvn_track& t = track(0);
        if (c.wipe_modes) t.Mode.set_selection(static_cast<int>(t.Mode.entry_count()) - 1);
        // The recorder begins after the setup and just before the first render, so the errors it
        // holds come from building the programs.
        kvn_test::log_recorder log;
        t.render();
        std::vector<std::string> reports;
        for (const std::string& text : log.texts(wxLOG_Error))
            if (text.find("Shader Load Error:") != std::string::npos) reports.push_back(text);
        // This has to be an ASSERT, since the next line reads the first report.
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_NE(reports[0].find(std::string("in shader\n") + c.program_name), std::string::npos) << reports[0];
        // The pending marks are cleared although the build failed. If they stayed set, the next
        // render would try again, and the error count after it would rise above 1.
        EXPECT_FALSE(t.compile_pending());
        EXPECT_FALSE(t.wipe_shader_pending());
        t.render();
        EXPECT_EQ(log.texts(wxLOG_Error).size(), 1u) << "a failing program is not built again every frame";
    }
}

TEST_F(TrackRender, TheShadedPreviewFollowsTheFader) {
    kvn_track& t = track(0);
    place(t, {255, 0, 0, 255}, 0);
    // At fader 0 the expected pixel is 0 in alpha as well, not opaque black: the shaded preview
    // fades the whole colour away.
    for (const auto& [fader, want] :
         {std::pair{1.0f, track_rgba{255, 0, 0, 255}}, std::pair{0.0f, track_rgba{0, 0, 0, 0}}}) {
        t.set_fader_value(fader);
        t.render();
        t.update_preview({16, 16}, true);
        const auto pixels = kvn_test::read_texture(t.get_preview_texture(), 16, 16);
        EXPECT_TRUE(near(kvn_test::pixel_at(pixels, 16, 8, 8), want)) << "fader " << fader;
    }
}

// The preview shows what the track adds to the master output: the fade's
// colour, which scales alpha too, lands unblended even where the canvas
// blends by alpha, as it does while it draws.
TEST_F(TrackRender, TheFadedPreviewIsNotFadedTwiceByTheCanvasBlending) {
    kvn_track& t = track(0);
    place(t, {255, 0, 0, 255}, 0);
    t.set_fade_mode("fade");
    // Blending is switched on as the canvas would have it. If the preview were blended, fader 0.5
    // would weigh the 128 by its own alpha again and give about 64. Written unblended, the values
    // are 255 x 0.75 = 191, 255 x 0.5 = 128 and 255 x 0.25 = 64.
    gl_capability_guard blending(GL_BLEND, true);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Tolerance 2 of 255: the fade is one multiply, rounded once.
    for (const auto& [fader, want] :
         {std::pair{0.75f, track_rgba{191, 0, 0, 191}}, std::pair{0.5f, track_rgba{128, 0, 0, 128}},
          std::pair{0.25f, track_rgba{64, 0, 0, 64}}}) {
        t.set_fader_value(fader);
        t.render();
        t.update_preview({16, 16}, true);
        const auto pixels = kvn_test::read_texture(t.get_preview_texture(), 16, 16);
        EXPECT_TRUE(near(kvn_test::pixel_at(pixels, 16, 8, 8), want, 2)) << "fader " << fader;
        EXPECT_TRUE(get_gl_capability(GL_BLEND)) << "the canvas's blending is back after the preview";
    }
}

TEST_F(TrackRender, APatchPreviewGetsOneStripePerTrackActiveFirst) {
    place(track(0), {255, 0, 0, 255}, 0);
    place(track(1), {0, 255, 0, 255}, 0);
    track(0).render();
    track(1).render();
    // The active track is the second one, so the expected order of the stripes differs from the
    // order of the track numbers.
    manager->select_track(1);
    auto* patch = new fake_patch();
    const kvn_wptr<kvn_track_patch> ref(patch);
    patch->preview = solid({0, 0, 0, 255});
    glBindTexture(GL_TEXTURE_2D, patch->preview);
    // The texture is given the 64 x 16 size that the fake patch reports. Null data leaves its
    // contents undefined, so the colours read back can only come from the stripes.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);

    manager->store_tracks_into_patch(ref, 2);

    // Two stripes over 64 pixels are 32 wide each, so x = 16 and x = 48 are their middles, away
    // from the seam.
    const auto pixels = kvn_test::read_texture(patch->preview, 64, 16);
    EXPECT_TRUE(near(kvn_test::pixel_at(pixels, 64, 16, 8), {0, 255, 0, 255})) << "left: the active track";
    EXPECT_TRUE(near(kvn_test::pixel_at(pixels, 64, 48, 8), {255, 0, 0, 255})) << "right: the track before it";
    delete patch;
}

}  // namespace
