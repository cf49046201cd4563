// The layer as the track and the preload use it: defaults, fades, removal
// through its own track, the Control-held delete, the write-back into its
// preload, chained transform sets and the choice lists.
#include <gtest/gtest.h>

#include <stdexcept>

#include "kvn_layer_fixture.h"

namespace {

using namespace kvn_layer_test;

class Layer : public layer_test {};

// The getters give derived values, not the controls' raw ones: Scale rests at 0.2 and reads as
// 1.0, and the translation controls rest at 0.5 and read as 0.
TEST_F(Layer, ANewLayerShowsTheDefaults) {
    fake_track track{layer_services};
    track.layer_modes->Add("Normal");
    track.layer_modes->Add("Add");
    kvn_layer& layer = track.add_layer();
    EXPECT_FLOAT_EQ(layer.get_opacity(), 1.0);
    EXPECT_FLOAT_EQ(layer.get_scale(), 1.0f);
    EXPECT_FLOAT_EQ(layer.get_scale_xy(), 0.5f);
    EXPECT_EQ(layer.get_translation(), std::make_pair(0.0, 0.0));
    EXPECT_FLOAT_EQ(layer.get_rotation(), 0.0f);
    EXPECT_EQ(layer.AspectMode.get_text(), "Aspect");
    EXPECT_EQ(layer.Tiling.get_text(), "No rep");
    EXPECT_EQ(layer.get_layer_mode(), 0);
    EXPECT_FALSE(layer.is_chained());
    EXPECT_EQ(layer.get_pixel_placement(), (std::array<int, 4>{0, 0, 0, 0})) << "no clip: no media size";

    const wxArrayString& scale_modes = kvn_layer::get_scale_mode_names();
    // Four fixed modes come first and the preset lines follow, so the first preset has index 4 and
    // the three default presets make seven entries.
    ASSERT_EQ(scale_modes.size(), 7u);
    EXPECT_EQ(scale_modes[4], "0, 0, 1920, 1080 / FHD 1");
    EXPECT_EQ(kvn_layer::default_scale_mode(), 1);

    kvn_clip& clip = make_clip(640, 480);
    layer.set_clip(kvn_wptr<kvn_clip>(&clip));
    // With a clip, the placement starts at the origin with the media's own size, one output pixel
    // for each media pixel.
    EXPECT_EQ(layer.get_pixel_placement(), (std::array<int, 4>{0, 0, 640, 480}));
    EXPECT_GE(track.changes, 1) << "a new clip marks the track changed";
    // Giving the same clip again must be a no-op. Handled as a change, it could count the layer
    // twice on the clip or take the clip out of the Live Editor.
    layer.set_clip(kvn_wptr<kvn_clip>(&clip));
    EXPECT_EQ(services.live_clip_removals, 0) << "the same clip given again never leaves the Live Editor";
    EXPECT_EQ(clip.get_layer_count(), 1);

    layer.set_layer_mode_by_name("ADD");
    EXPECT_EQ(layer.get_layer_mode(), 1) << "layer modes are found regardless of case";
}

// The placement width comes from the media, so neither the 1920 pixel output nor a limit of the
// number field may cut it down.
TEST_F(Layer, AMediaFarWiderThanTheOutputStillGetsItsFullWidth) {
    kvn_layer layer{layer_services};
    layer.set_clip(kvn_wptr<kvn_clip>(&make_clip(9000, 500)));
    EXPECT_EQ(layer.get_pixel_placement()[2], 9000);
}

TEST_F(Layer, ChoiceListsAreBuiltByTheFirstLayerAndKeptWhileAnyLives) {
    // Held by pointers so that the test decides when the last layer goes. The presets are changed
    // while this one lives, and the second layer must still offer the old list.
    auto first = std::make_unique<kvn_layer>(layer_services);
    (*cfg)->set(kvn_settings::windows_misc_layer_default_layerpos, "1, 2, 3, 4 / only");
    auto second = std::make_unique<kvn_layer>(layer_services);
    EXPECT_EQ(second->AspectMode.entry_count(), 7u) << "the old presets while a layer lives";
    first.reset();
    second.reset();
    // Built after both others are gone, this layer reads the settings again: four fixed modes and
    // the single preset make five entries.
    kvn_layer third{layer_services};
    EXPECT_EQ(third.AspectMode.entry_count(), 5u);
    (*cfg)->set(kvn_settings::windows_misc_layer_default_layerpos,
                std::string(kvn_layer::default_layer_positions().utf8_string()));
}

TEST_F(Layer, TheFadeInRunsOnlyAboveOneHundredMilliseconds) {
    kvn_layer layer{layer_services};
    // The limit itself does not fade: at exactly 100 ms the layer stays at full opacity and no
    // fade is started.
    layer.start_default_fadein(100);
    EXPECT_FLOAT_EQ(layer.get_opacity(), 1.0);
    EXPECT_FALSE(layer.Opacity.has_value_fade());

    layer.start_default_fadein(101);
    EXPECT_FLOAT_EQ(layer.get_opacity(), 0.0);
    // advance moves the engine clock and then runs the registry's frame update, so no real time
    // passes. After 50 of 101 ms the opacity is about 0.495, and 60 ms more lead past the end.
    advance(50);
    EXPECT_NEAR(layer.get_opacity(), 50.0 / 101.0, 0.02);
    advance(60);
    EXPECT_FLOAT_EQ(layer.get_opacity(), 1.0);

    (*cfg)->set(kvn_settings::windows_misc_layer_default_fadein, 300);
    layer.start_default_fadein(-33);
    // Half of the configured 300 ms.
    advance(150);
    EXPECT_NEAR(layer.get_opacity(), 0.5, 0.02) << "-33 takes the configured time";
}

TEST_F(Layer, TheDeleteButtonFadesOutAndReleasesFromTheLayersOwnTrack) {
    fake_track own{layer_services};
    fake_track other{layer_services};
    // Another track is made the active one, so a release through the wrong track would show up in
    // its list.
    active = &other;
    kvn_layer& layer = own.add_layer();
    layer.set_clip(kvn_wptr<kvn_clip>(&make_clip(640, 480)));
    // Taken after set_clip, which marks the track changed as well; only the removal is to count
    // below.
    const int changes = own.changes;
    layer.receive_notification({kvn_layer::delete_index, 0, 0, 1});
    // Half opacity after 250 ms means a default fade of 500 ms. The layer has to stay on its track
    // until the fade is over, which the next 300 ms bring about.
    advance(250);
    EXPECT_NEAR(layer.get_opacity(), 0.5, 0.02);
    EXPECT_TRUE(own.holds(&layer));
    advance(300);
    EXPECT_FALSE(own.holds(&layer)) << "released once the fade is over";
    EXPECT_GT(own.changes, changes) << "its own track rebuilds";
    EXPECT_TRUE(other.released.empty()) << "the active track is not the layer's";
    const int relinks = own.relinks;
    // The released layer lives on in the track until this call, as its own code may still be
    // running when it is released. The destructor does the relinking, so the count is read just
    // before. The reference to the layer is dead afterwards.
    own.bury();
    EXPECT_EQ(own.relinks, relinks + 1) << "a destroyed layer relinks its track's transform sets";
}

// The configured time of 100 ms is the longest that does not fade, the same limit as for the
// fade-in, so the release happens inside the notification and the clock need not move.
TEST_F(Layer, ShortFadeTimesReleaseAtOnceAndATracklessLayerGoesThroughTheActiveTrack) {
    (*cfg)->set(kvn_settings::windows_misc_layer_default_fadein, 100);
    fake_track own{layer_services};
    kvn_layer& layer = own.add_layer();
    layer.set_clip(kvn_wptr<kvn_clip>(&make_clip(640, 480)));
    layer.receive_notification({kvn_layer::delete_index, 0, 0, 1});
    EXPECT_FALSE(own.holds(&layer));

    fake_track fallback{layer_services};
    active = &fallback;
    // This layer stands on the stack and belongs to no track. The fake track records the pointer
    // and, finding no such layer among its own, takes no ownership.
    kvn_layer loose{layer_services};
    loose.set_clip(kvn_wptr<kvn_clip>(&make_clip(640, 480)));
    loose.fade_out_and_remove();
    EXPECT_EQ(fallback.released, std::vector<kvn_layer*>{&loose});
    // Exactly one change: the removal marks the active track, while set_clip on a layer without a
    // track does not.
    EXPECT_EQ(fallback.changes, 1);
}

TEST_F(Layer, DeletingWithControlHeldEmptiesTheActiveTrack) {
    fake_track own{layer_services};
    fake_track active_track{layer_services};
    active = &active_track;
    // The clicked layer sits on a track that is not the active one, which tells the two effects
    // apart: Control empties the active track instead of deleting the clicked layer.
    kvn_layer& clicked = own.add_layer();
    clicked.set_clip(kvn_wptr<kvn_clip>(&make_clip(640, 480)));
    active_track.add_layer();
    active_track.add_layer();
    host.ctrl = true;
    clicked.receive_notification({kvn_layer::delete_index, 0, 0, 1});
    // The clock has not moved, so emptying the track takes no fade.
    EXPECT_TRUE(active_track.layers.empty());
    EXPECT_EQ(active_track.released.size(), 2u);
    EXPECT_TRUE(own.holds(&clicked));
}

TEST_F(Layer, WithoutAClipTheControlsAreIgnoredAndTheTextureNeedsOne) {
    kvn_layer layer{layer_services};
    layer.Scale.setValue(0.6f);
    layer.receive_notification({kvn_layer::reset_index, 0, 0, 1});
    // The reset was ignored, else Scale would be back at 0.2. The same notification works below
    // once the layer has a clip.
    EXPECT_FLOAT_EQ(layer.Scale.get_value(), 0.6f);
    EXPECT_EQ(layer.get_texture_matrix(), mat4_identity());
    EXPECT_THROW(layer.bind_texture(), std::runtime_error);

    layer.set_clip(kvn_wptr<kvn_clip>(&make_clip(640, 480)));
    layer.receive_notification({kvn_layer::reset_index, 0, 0, 1});
    EXPECT_FLOAT_EQ(layer.Scale.get_value(), 0.2f);

    // A picture without size (an audio-only movie), in every scale mode.
    layer.set_clip(kvn_wptr<kvn_clip>(&make_clip(0, 0)));
    // Covers the four fixed modes and the three presets. Fitting to a width or height of 0 would
    // divide by zero, so each mode has to fall back to the identity.
    for (int mode = 0; mode < 7; ++mode) {
        layer.AspectMode.set_selection(mode);
        EXPECT_EQ(layer.get_texture_matrix(), mat4_identity()) << "scale mode " << mode;
    }
}

// A layer writes back on two ways, from its destructor and from the copy button. Fixture mode
// stops only the first. When the opacity is kept, the preload retains its 0.8; otherwise it takes
// the layer's 0.3.
TEST_F(Layer, WriteBackIntoThePreloadFollowsTheSettings) {
    struct write_back_case {
        const char* what;
        bool fixture_mode;
        bool keep_opacity;
        bool forced;
        bool written;
        double preload_opacity;
    };
    const write_back_case cases[] = {
        {"destroyed", false, true, false, true, 0.8},
        {"destroyed in fixture mode", true, true, false, false, 0.8},
        {"button in fixture mode", true, true, true, true, 0.8},
        {"opacity copied too", false, false, false, true, 0.3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        (*cfg)->set(kvn_settings::io_translate_active_to_fixture_mode, c.fixture_mode);
        (*cfg)->set(kvn_settings::windows_misc_layer_affect_preload_no_opacity, c.keep_opacity);
        // Declared before the layer, so that it is still there when the layer's destructor writes
        // into it.
        fake_preload preload{services, layer_services};
        preload.own_layer.Opacity.setValue(0.8f);
        auto layer = std::make_unique<kvn_layer>(layer_services);
        kvn_clip& clip = make_clip(640, 480);
        layer->set_clip(kvn_wptr<kvn_clip>(&clip));
        layer->set_preload(kvn_wptr<kvn_layer_preload>(&preload));
        layer->Opacity.setValue(0.3f);
        layer->Scale.setValue(0.4f);
        if (c.forced) {
            layer->receive_notification({kvn_layer::copy_to_preload_index, 0, 0, 1});
        } else {
            layer.reset();
        }
        EXPECT_EQ(preload.takes, c.written ? 1 : 0);
        // 0.2 is the untouched default of the preload's own layer, so it proves that nothing was
        // copied.
        EXPECT_FLOAT_EQ(preload.own_layer.Scale.get_value(), c.written ? 0.4f : 0.2f);
        EXPECT_NEAR(preload.get_layer_opacity(), c.preload_opacity, 1e-6);
        EXPECT_EQ(preload.clip_sources, c.written ? std::vector<kvn_clip*>{&clip} : std::vector<kvn_clip*>{});
    }
    (*cfg)->set(kvn_settings::io_translate_active_to_fixture_mode, false);
    (*cfg)->set(kvn_settings::windows_misc_layer_affect_preload_no_opacity, true);
}

TEST_F(Layer, ChainedLayersMoveTogetherAndUnchainedOnesStayPut) {
    fake_track track{layer_services};
    kvn_layer& first = track.add_layer();
    kvn_layer& second = track.add_layer();
    kvn_layer& loose = track.add_layer();
    first.Chain.setValue(1.0f);
    second.Chain.setValue(1.0f);
    // The fake track only counts relinks, so the test links by itself after each change of Chain.
    // All layers are passed in; those with Chain off are left out of the set.
    kvn_layer::link_transform_sets({&first, &second, &loose});
    first.Scale.setValue(0.3f);
    EXPECT_NEAR(second.Scale.get_value(), 0.3f, 1e-6);
    EXPECT_NEAR(loose.Scale.get_value(), 0.2f, 1e-6);
    loose.Opacity.setValue(0.5f);
    EXPECT_FLOAT_EQ(first.get_opacity(), 1.0);

    second.Chain.setValue(0.0f);
    kvn_layer::link_transform_sets({&first, &second, &loose});
    first.Scale.setValue(0.4f);
    // The layer keeps the 0.3 it got while chained; leaving the set does not bring back its
    // earlier value.
    EXPECT_NEAR(second.Scale.get_value(), 0.3f, 1e-6) << "unchained again";
}

TEST_F(Layer, ARestingPreloadClipUsesTheReducedSizeAndPresetsFillThePlacement) {
    render_size = {3840, 2160};
    kvn_layer layer{layer_services};
    fake_preload preload{services, layer_services};
    sized_media picture(240, 135);
    preload.set_media(&picture, true);
    layer.set_clip(kvn_wptr<kvn_clip>(static_cast<kvn_clip*>(&preload)));
    layer.set_scale_mode_one_to_one();
    EXPECT_TRUE(layer.matrix_input().resting_preload);
    // A preload clip counts as resting only until it is activated; from then on the full render
    // size applies.
    preload.activated = true;
    EXPECT_FALSE(layer.matrix_input().resting_preload);

    layer.AspectMode.set_selection(5);  // "1920, 0, 1920, 1080 / FHD 2"
    const kvn_layer_matrix_input in = layer.matrix_input();
    // A preset has its own index in the list but reaches the matrix as pixelwise, with the four
    // numbers of its line as the placement.
    EXPECT_EQ(in.scale_mode, kvn_layer_scale_mode::pixelwise);
    EXPECT_EQ(layer.get_pixel_placement(), (std::array<int, 4>{1920, 0, 1920, 1080}));
    // The picture was declared last and is destroyed first, so the clip has to let go of it here.
    preload.set_media(nullptr, true);
}

TEST_F(Layer, DraggingAPivotSetsTheScaleFromTheDistanceToThePictureCentre) {
    fake_track track{layer_services};
    kvn_layer& layer = track.add_layer();
    layer.set_clip(kvn_wptr<kvn_clip>(&make_clip(640, 480)));
    layer.set_bbox(kvn_rect(0.0f, 0.0f, 2.0f, 1.0f));
    struct pivot_case {
        float translation_x;
        float pivot_x;
        float scale;
    };
    // Width 2: the centre is at (0.5 - t) x 2, half the width is 1.
    const pivot_case cases[] = {{0.5f, 2.0f, 0.2f}, {0.5f, 3.0f, 0.4f}, {0.5f, -1.0f, 0.4f}, {0.75f, 0.5f, 0.1f}};
    // Scale is the distance from the centre, over half the width, times 0.2. With X at 0.75, t is
    // 0.5 and the centre 0, so a pivot at 0.5 gives 0.1. Pivots at 3 and -1 lie equally far from
    // the centre 1 and both give 0.4.
    for (const auto& c : cases) {
        layer.TranslationX.setValue(c.translation_x);
        layer.Pivot_r.set_x(c.pivot_x);
        layer.receive_notification({kvn_layer::pivot_r_index, 0, 0, 1});
        EXPECT_NEAR(layer.Scale.get_value(), c.scale, 1e-6) << "pivot at " << c.pivot_x;
    }
    const int changes = track.changes;
    layer.receive_notification({kvn_layer::mode_index, 0, 0, 1});
    EXPECT_EQ(track.changes, changes + 1) << "a new layer mode rebuilds the track";
}

}  // namespace
