// Clips on the program's real tracks: a message to a layer's "clip/media"
// address reaches the clip's media, and the gain a clip's decoder reads
// follows its layer, its track and the master output.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/composition/kvn_composition.h"
#include "app/kvn_composition_registry.h"
#include "app/kvn_engine_objects.h"
#include "clips/kvn_clip_fixture.h"
#include "clips/layers/kvn_layermanager_fixture.h"
#include "widgets/addresses/kvn_addresscontext.h"
#include "widgets/kvn_lo_osc_fakes.h"

namespace {

using namespace kvn_layermanager_test;

// Records the messages the media is sent.
class clip_remote_text_media : public kvn_test::clip_fake_media {
public:
    clip_remote_text_media() : clip_fake_media(100, 40.0f, kvn_media_kind::text) {}
    bool process_osc_message(const kvn_osc_received_message& message, const std::string& osc_id) override {
        // With an id the message's first argument is the id itself and the text is the second,
        // hence index 1. The entry joins address, id and text with spaces, so an empty id leaves
        // two spaces in a row.
        received.push_back(message.address() + " " + osc_id + " " + message.string_value(osc_id.empty() ? 0 : 1));
        return true;
    }
    std::vector<std::string> received;
};

class ClipOnTracks : public tracks_environment {
protected:
    void SetUp() override {
        tracks_environment::SetUp();
        // A fatal assertion in the base only returns from the base's SetUp; without this check the
        // steps below would run on a half-built environment.
        if (HasFatalFailure()) return;
        registry.reset();  // the composition's takes its place
        program_registry.make();
        // The tracks are installed in the objects before the track manager is created through
        // them. TearDown takes the reverse way: destroy the manager, then uninstall.
        composition.tracks().install(objects);
        objects.create(kvn_engine_object::track_manager);
        ASSERT_NE(composition.track_manager(), nullptr);
    }
    void TearDown() override {
        // The clips made by program_clip live until here, past the end of the test body, and go
        // before the track manager and the composition whose services they were given.
        for (kvn_wptr<kvn_clip>& clip : program_clips) clip.destroy_target();
        objects.destroy(kvn_engine_object::track_manager);
        composition.tracks().uninstall(objects);
        program_registry.reset();
        tracks_environment::TearDown();
    }
    // A clip of the program's services on a media of the test.
    kvn_wptr<kvn_clip> program_clip(kvn_cached_media& media) {
        program_clips.emplace_back(new kvn_clip(composition.clip_services()));
        program_clips.back()->set_media(&media, true);
        return program_clips.back();
    }

    kvn_composition composition;
    // Declared after the composition because it is initialised with it, and members are built in
    // the order of declaration.
    kvn_test::composition_registry program_registry{composition};
    kvn_engine_objects objects;
    std::vector<kvn_wptr<kvn_clip>> program_clips;
};

TEST_F(ClipOnTracks, ClipMediaAddressGoesToTheMediaNotTheClip) {
    clip_remote_text_media text;
    const kvn_wptr<kvn_clip> clip = program_clip(text);
    ASSERT_TRUE(composition.track_manager()->place_clip(clip, 0, 0));
    kvn_addresscontext_ref context;
    const std::string address = "/kvn/track/1/layer/1/clip/media";
    const kvn_wptr<kvn_widget> resolved = program_registry->resolve_address(address);
    // The address ends in "media", yet it resolves to the clip's widget; it is receive_osc on the
    // clip that passes the message on.
    ASSERT_EQ(resolved.target(), static_cast<kvn_widget*>(clip.target()));

    // The first round sends the text alone, the second puts the id "t1" in front of it as an
    // argument of its own.
    for (const std::string& id : {std::string(), std::string("t1")}) {
        const kvn_test::lo_received_message message(address, [&](lo_message m) {
            if (!id.empty()) lo_message_add_string(m, id.c_str());
            lo_message_add_string(m, "Hello");
        });
        EXPECT_TRUE(resolved->receive_osc(message, id));
    }
    EXPECT_EQ(text.received, (std::vector<std::string>{address + "  Hello", address + " t1 Hello"}));
    EXPECT_EQ(clip->get_media(), &text) << "the text was no media name for the clip";
    // The media is a local of this test and the clip outlives it until TearDown, so the clip has
    // to let go of it first.
    clip->set_media(nullptr, true);
}

TEST_F(ClipOnTracks, CascadingGainIsTheLowestOfLayerTrackAndMaster) {
    kvn_test::clip_fake_media movie(100, 40.0f);
    const kvn_wptr<kvn_clip> shown = program_clip(movie);
    shown->set_cascading(true);
    const kvn_wptr<kvn_layer> layer = composition.track_manager()->place_clip(shown, 0, 0);
    ASSERT_TRUE(layer);
    // Layer 0.4, track 0.8 and master 1 give 0.4, the lowest; multiplied together they would give
    // 0.32.
    layer->Opacity.setValue(0.4f);
    composition.track_manager()->get_track(0)->set_fader_value(0.8f);
    ASSERT_EQ(composition.master_output(), nullptr) << "no master output: its opacity counts as 1";
    shown->update_play_position();
    EXPECT_NEAR(shown->update_audio_level(), 0.4, 1e-6);

    composition.track_manager()->get_track(0)->set_fader_value(0.25f);
    shown->update_play_position();
    EXPECT_NEAR(shown->update_audio_level(), 0.25, 1e-6) << "the track is lower now";

    // A layer that belongs to no track silences a cascading clip.
    const kvn_wptr<kvn_clip> loose_clip = program_clip(movie);
    loose_clip->set_cascading(true);
    // Built directly and not by place_clip, so no track holds it. The opacity of 1 below rules out
    // the layer itself as the cause of the silence.
    kvn_layer loose{composition.track_services()};
    loose.set_clip(loose_clip);
    loose.Opacity.setValue(1.0f);
    loose_clip->update_play_position();
    // The clip does sit in a layer, so the zero that follows comes from the missing track and not
    // from a missing layer.
    EXPECT_EQ(loose_clip->get_layer_count(), 1);
    EXPECT_DOUBLE_EQ(loose_clip->update_audio_level(), 0.0);

    // The layer and the movie are locals, while both clips last until TearDown; the ties are cut
    // before the locals go.
    loose.set_clip({});
    shown->set_media(nullptr, true);
    loose_clip->set_media(nullptr, true);
}

}  // namespace
