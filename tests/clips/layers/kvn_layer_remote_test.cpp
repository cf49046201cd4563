// A layer's remote control on real tracks: its "preview" and "load"
// commands (a load also to a slot without a layer), the values it lists for
// a synchronised group and the feedback of its sliders to motorized faders.
#include <gtest/gtest.h>
#include <lo/lo.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "clips/addresses/kvn_address_preloadbank.h"
#include "clips/addresses/kvn_address_trackmanager.h"
#include "clips/tracks/kvn_track_fixture.h"
#include "foundation/gldraw/kvn_media_opener.h"
#include "support/kvn_scoped_install.h"
#include "widgets/addresses/kvn_addresscontext.h"
#include "widgets/kvn_feedback_sink.h"
#include "widgets/kvn_lo_osc_fakes.h"

namespace {

using kvn_test::lo_received_message;
using kvn_track_test::track_test;

// A preload clip as the address grammar sees it.
class remote_preload : public kvn_track_test::textured_clip, public kvn_address_preload {
public:
    using kvn_track_test::textured_clip::textured_clip;
    // Neither lookup finds a layer: these preloads serve the tests as sources to copy from.
    kvn_wptr<kvn_address_layer> get_layer() const override { return {}; }
    kvn_wptr<kvn_address_layer> get_own_layer() const override { return {}; }
};

// A bank of a fixed number of places that records every place asked for.
class remote_bank : public kvn_address_preloadbank {
public:
    int get_type_id() const override { return 16; }
    // The count follows the vector, so a lookup can never add a place.
    std::int32_t get_place_count() const override { return static_cast<std::int32_t>(places.size()); }
    kvn_wptr<kvn_address_preload> find_preload(std::int32_t place) const override {
        // Recorded before the range check, so that requests outside the bank are seen too. The
        // list is mutable because this lookup is const.
        asked.push_back(place);
        if (place < 0 || place >= get_place_count()) return {};
        return places[static_cast<std::size_t>(place)];
    }
    std::vector<kvn_wptr<kvn_address_preload>> places;
    mutable std::vector<std::int32_t> asked;
};

// Opens every remote name as the one fake movie it is given and records
// the names; opens nothing by other means.
class remote_opener : public kvn_media_opener {
public:
    explicit remote_opener(kvn_cached_media& media) : media(media) {}
    // Returning nothing here means that a clip with the fake movie can only have come through
    // open_remote_media.
    kvn_media_frames* open_media(const wxString& /*file_name*/, bool /*internal*/, bool /*replace*/) override {
        return nullptr;
    }
    kvn_media_frames* open_remote_media(const wxString& file_name) override {
        names.push_back(file_name.utf8_string());
        // Hands out the very object it was given, so tests can compare addresses. The media must
        // outlive the opener.
        return &media;
    }
    kvn_cached_media& media;
    std::vector<std::string> names;
};

// Keeps address and value in the order of sending, which the tests check by index.
class fader_feedback_log : public kvn_feedback_sink {
public:
    void send_feedback(const std::string& address, float value) override { sent.emplace_back(address, value); }
    std::vector<std::pair<std::string, float>> sent;
};

class LayerRemote : public track_test {
protected:
    // The Live Editor of these tests: a copy is a new clip with the
    // source's media; a media clip shows the media.
    struct editor_services : kvn_track_test::recording_services {
        explicit editor_services(LayerRemote& test) : test(test) {}
        kvn_wptr<kvn_clip> add_live_clip_copy(const kvn_wptr<kvn_clip>& source) override {
            // Notes which clip was chosen as the source, since the copy shares its media but is a
            // different object.
            copied.push_back(source.target());
            kvn_wptr<kvn_clip> copy = test.make_clip();
            copy->set_media(source->get_media(), true);
            return copy;
        }
        kvn_wptr<kvn_clip> add_live_clip(kvn_cached_media* media) override {
            kvn_wptr<kvn_clip> clip = test.make_clip();
            clip->set_media(media, true);
            return clip;
        }
        // Null until a test sets a sink, which stands for having no receiver.
        kvn_feedback_sink* feedback_sink() override { return sink; }
        LayerRemote& test;
        std::vector<kvn_clip*> copied;
        kvn_feedback_sink* sink = nullptr;
    };

    void SetUp() override {
        track_test::SetUp();
        if (HasFatalFailure()) return;
        // The relay has to point at this editor before remake builds the manager, so that the
        // layers' requests reach the overrides above.
        relay.to = &editor;
        remake(2, 8);
    }
    // A track manager of tracks with layers slots each, which the address
    // grammar reaches.
    void remake(int tracks, int layers) {
        // The resolver is replaced by an empty one before the manager goes, so the registry cannot
        // reach a destroyed manager. The sizes must be configured before the new manager is made.
        // Layer references taken earlier must not be used afterwards.
        registry->enter_address_resolver("track", {});
        manager.reset();
        configure(tracks, layers);
        make_manager();
        manager->enter_addresses(*registry);
    }
    // Switches off the motor fader setting here as well, because a failed ASSERT leaves a test
    // before its own last lines.
    void TearDown() override {
        (*cfg)->set(kvn_settings::io_midi_send_to_motorfader, false);
        relay.reset();
        track_test::TearDown();
    }

    // A layer showing a clip on track t, slot l (from 0).
    kvn_layer& layer_at(int t, int l) {
        // Indices count from 0 while the addresses count from 1, so layer_at(0, 0) is
        // /kvn/track/1/layer/1/.
        const kvn_wptr<kvn_layer> layer = manager->place_clip(make_clip(), t, l);
        return *layer;
    }

    template <typename Build>
    bool send(kvn_layer& layer, Build&& build, kvn_osc_reply_sender* sender = nullptr) {
        // The message goes straight to the given layer, so this fixed address does not choose the
        // target. The result tells whether the layer took the message.
        const lo_received_message message("/kvn/track/1/layer/1/", std::forward<Build>(build), nullptr, sender);
        return layer.osc_message(message, "");
    }

    editor_services editor{*this};
};

TEST_F(LayerRemote, PreviewInAnyLetterCaseAnswersWithThePicture) {
    const kvn_wptr<kvn_layer> placed = manager->place_clip(make_clip(source), 0, 0);
    kvn_layer& layer = *placed;
    kvn_preview_test::catching_sender sender;
    EXPECT_TRUE(send(
        layer, [](lo_message m) { lo_message_add_string(m, "PREVIEW"); }, &sender));
    ASSERT_EQ(sender.sent.size(), 1u);
    // Answering must leave the clip in place.
    EXPECT_TRUE(layer.get_clip());
}

TEST_F(LayerRemote, LoadInCapitalsGoesToTheWidgetBaseAndChangesNothing) {
    kvn_layer& layer = layer_at(0, 0);
    // The handle is kept to show that the same clip is still there. Unlike "preview", the word
    // "load" is recognised in small letters only.
    const kvn_wptr<kvn_clip> shown = layer.get_clip();
    EXPECT_FALSE(send(layer, [](lo_message m) {
        lo_message_add_string(m, "LOAD");
        lo_message_add_int32(m, 1);
    })) << "the base takes only a number first";
    EXPECT_EQ(layer.get_clip(), shown);
}

TEST_F(LayerRemote, LoadOfANumberPutsACopyOfThatPreloadIntoTheLayer) {
    remote_bank bank;
    // The media outlive the preloads and the copies: the fixture keeps them.
    std::vector<std::unique_ptr<remote_preload>> preloads;
    std::vector<kvn_cached_media*> preload_media;
    for (int i = 0; i < 3; ++i) {
        // Each preload gets media of its own, so the media found in the layer later tells which
        // preload was copied.
        media.push_back(std::make_unique<kvn_test::clip_fake_media>(50 + i, 40.0f));
        preload_media.push_back(media.back().get());
        preloads.push_back(std::make_unique<remote_preload>(clip_services));
        preloads.back()->set_media(preload_media.back(), true);
        bank.places.emplace_back(preloads.back().get());
    }
    bank.enter_addresses(*registry);

    kvn_layer& layer = layer_at(0, 0);
    const kvn_wptr<kvn_clip> before = layer.get_clip();
    EXPECT_TRUE(send(layer, [](lo_message m) {
        lo_message_add_string(m, "load");
        // Places are numbered from 1 in the command and may arrive as a float: 3.0 must pick
        // preloads[2].
        lo_message_add_float(m, 3.0f);
    }));
    // Exactly one copy, made from the third preload. The checks below then show that the layer
    // swapped its clip and the old one lost its layer.
    ASSERT_EQ(editor.copied, (std::vector<kvn_clip*>{preloads[2].get()}));
    ASSERT_TRUE(layer.get_clip());
    EXPECT_NE(layer.get_clip(), before);
    EXPECT_EQ(layer.get_clip()->get_media(), preload_media[2]);
    EXPECT_EQ(before->get_layer_count(), 0) << "the old clip left the layer";
    EXPECT_EQ(layer.get_clip()->get_layer_count(), 1);

    // Numbers that name no place leave the layer empty and never make the
    // bank grow.
    const std::vector<std::pair<const char*, double>> empty_cases{{"past the bank", 65536.0},
                                                                  {"zero", 0.0},
                                                                  {"negative", -2.0},
                                                                  {"not a number", std::nan("")},
                                                                  {"infinite", std::numeric_limits<double>::infinity()},
                                                                  {"too large for a place", 1e300}};
    for (const auto& [what, number] : empty_cases) {
        SCOPED_TRACE(what);
        // The previous case left the layer empty, so it gets a clip again; otherwise the check for
        // an empty layer would prove nothing.
        layer_at(0, 0);
        kvn_layer& target = *track(0).get_layer(0);
        bank.asked.clear();
        EXPECT_TRUE(send(target, [number = number](lo_message m) {
            lo_message_add_string(m, "load");
            lo_message_add_double(m, number);
        }));
        EXPECT_FALSE(target.get_clip());
        EXPECT_EQ(bank.get_place_count(), 3);
        // 65536 may be looked up as place 65535, which the bank of three does not have. The other
        // numbers must be turned away before any lookup: converting NaN, infinity or 1e300 to an
        // integer is undefined in C++.
        for (const std::int32_t place : bank.asked) EXPECT_EQ(place, 65535);
    }
    // The bank is local to this test and dies before the fixture's registry, so an empty resolver
    // is entered in its stead.
    registry->enter_address_resolver("fixture", {});
}

TEST_F(LayerRemote, LoadOfANameOpensThatMediaAndLoadAloneEmptiesTheLayer) {
    media.push_back(std::make_unique<kvn_test::clip_fake_media>(100, 40.0f));
    remote_opener opener(*media.back());
    // Declared after the opener, so the installation ends before the opener is destroyed.
    kvn_scoped_install<kvn_media_opener> installed(opener);
    kvn_layer& layer = layer_at(0, 0);
    EXPECT_TRUE(send(layer, [](lo_message m) {
        lo_message_add_string(m, "load");
        lo_message_add_string(m, "/tmp/remote clip.mp4");
    }));
    // The name arrives once and unchanged, including the space in it.
    EXPECT_EQ(opener.names, (std::vector<std::string>{"/tmp/remote clip.mp4"}));
    ASSERT_TRUE(layer.get_clip());
    EXPECT_EQ(layer.get_clip()->get_media(), &opener.media);

    // Holding the clip allows a check after the layer was emptied that the clip itself no longer
    // counts a layer.
    const kvn_wptr<kvn_clip> loaded = layer.get_clip();
    EXPECT_TRUE(send(layer, [](lo_message m) { lo_message_add_string(m, "load"); }));
    EXPECT_FALSE(layer.get_clip());
    EXPECT_EQ(loaded->get_layer_count(), 0);
}

// A load addressed to a slot without a layer fills the slot; one that
// brings no clip leaves it free.
TEST_F(LayerRemote, LoadIntoAFreeSlotPutsANewLayerThere) {
    media.push_back(std::make_unique<kvn_test::clip_fake_media>(100, 40.0f));
    remote_opener opener(*media.back());
    kvn_scoped_install<kvn_media_opener> installed(opener);
    layer_at(0, 0);
    // Remembered because filling a free slot must not move the selection to the new layer.
    const int selected = track(0).get_selected_layer_index();
    // Builds a load message with a name, or the bare word when name is null.
    const auto load = [](const char* name) {
        return [name](lo_message m) {
            lo_message_add_string(m, "load");
            if (name) lo_message_add_string(m, name);
        };
    };
    const auto to_slot = [](int slot, auto&& build) {
        return lo_received_message("/kvn/track/1/layer/" + std::to_string(slot + 1), build);
    };
    {
        kvn_addresscontext_ref context;
        // Number 2 in the address is index 1, the first slot after the one filled above. The same
        // index is passed to load_into_free_slot below.
        const auto free_slot = kvn_address_trackmanager::resolve_free_layer_slot(*registry, "/kvn/track/1/layer/2");
        ASSERT_TRUE(free_slot);
        EXPECT_EQ(free_slot->track.target(), static_cast<kvn_widget*>(&track(0)));
        EXPECT_EQ(free_slot->index, 1);
    }
    EXPECT_TRUE(track(0).load_into_free_slot(1, to_slot(1, load("/tmp/remote clip.mp4")), ""));
    const kvn_wptr<kvn_layer> layer = track(0).get_layer(1);
    ASSERT_TRUE(layer);
    ASSERT_TRUE(layer->get_clip());
    EXPECT_EQ(layer->get_clip()->get_media(), &opener.media);
    EXPECT_EQ(layer->get_clip()->get_layer_count(), 1);
    EXPECT_EQ(track(0).get_selected_layer_index(), selected) << "the selection stays";

    // The slot holds a layer now: its own load command takes it from here.
    EXPECT_FALSE(track(0).load_into_free_slot(1, to_slot(1, load("/tmp/other.mp4")), ""));
    // The same handle as before: a refused load neither replaces the layer nor changes its place.
    EXPECT_EQ(track(0).get_layer(1), layer);
    // A load that brings no clip, and other messages, leave a free slot free.
    EXPECT_TRUE(track(0).load_into_free_slot(2, to_slot(2, load(nullptr)), ""));
    // The bare load is accepted as a command, hence true, yet no empty layer may be left behind.
    EXPECT_FALSE(track(0).get_layer(2));
    EXPECT_FALSE(
        track(0).load_into_free_slot(3, to_slot(3, [](lo_message m) { lo_message_add_string(m, "preview"); }), ""));
    // A message without arguments must be refused without reading a first argument.
    EXPECT_FALSE(track(0).load_into_free_slot(3, to_slot(3, [](lo_message) {}), ""));
    EXPECT_FALSE(track(0).get_layer(3));
    // The tracks have 8 slots, so index 7 is the last one.
    EXPECT_FALSE(track(0).load_into_free_slot(8, to_slot(8, load("/tmp/remote clip.mp4")), "")) << "past the slots";
    next_frame();
    // Checked after a further frame. The single name shows that the refused loads did not open
    // their media either.
    EXPECT_EQ(opener.names, (std::vector<std::string>{"/tmp/remote clip.mp4"}));
}

TEST_F(LayerRemote, CollectedValuesNeedAClip) {
    // A layer manager with an address of its own, because its value is expected among those of the
    // group.
    kvn_layermanager layers(relay, *manager);
    layers.enter_addresses(*registry);
    kvn_layer& layer = layer_at(0, 0);
    layer.Opacity.setValue(0.5f);
    layer.Rotation.setValue(0.25f);

    std::map<std::string, float> values;
    layer.collect_values("/kvn/track/1/layer/1/", values);
    for (const char* name :
         {"mode", "aspectmode", "tiling", "opacity", "translationx", "translationy", "scale", "scalexy", "rotation"}) {
        EXPECT_EQ(values.count(std::string("/kvn/track/1/layer/1/") + name), 1u) << name;
    }
    EXPECT_FLOAT_EQ(values["/kvn/track/1/layer/1/opacity"], 0.5f);
    EXPECT_FLOAT_EQ(values["/kvn/track/1/layer/1/rotation"], 0.25f);
    // Unlike operator[], at() throws for a missing key instead of inserting one, which would also
    // upset the count below.
    EXPECT_FLOAT_EQ(values.at("/kvn/layermanager"), layers.get_value());
    for (const char* name : {"keyin", "keyout", "speed", "position", "mode"})
        EXPECT_EQ(values.count(std::string("/kvn/track/1/layer/1/clip/") + name), 1u) << name;
    // 9 + 1 + 5 = 15, so an additional value fails the test just as a missing one does.
    EXPECT_EQ(values.size(), 15u) << "nine controls, the layer manager, five of the clip";

    // The bare load takes the clip away while the layer and its slider values stay, so the missing
    // clip alone must empty the list.
    EXPECT_TRUE(send(layer, [](lo_message m) { lo_message_add_string(m, "load"); }));
    std::map<std::string, float> without_clip;
    layer.collect_values("/kvn/track/1/layer/1/", without_clip);
    EXPECT_TRUE(without_clip.empty()) << "not even the layer manager's value";
    // The layer manager is local and ends here, so its address must not keep leading to it.
    registry->enter_show_object("/kvn/layermanager", {});
}

TEST_F(LayerRemote, MotorfadersGetTheActiveLayerAddresses) {
    fader_feedback_log sink;
    editor.sink = &sink;
    (*cfg)->set(kvn_settings::io_midi_send_to_motorfader, true);
    // Twelve slots are needed to have a layer whose number has two digits.
    remake(2, 12);
    kvn_layer& layer = layer_at(0, 1);
    layer.Opacity.setValue(0.5f);
    // Placing the clip and moving the slider may already have sent something; what counts is the
    // one call that follows.
    sink.sent.clear();
    layer.send_motorfader_feedback();
    ASSERT_EQ(sink.sent.size(), 6u);
    // Track 1 and layer 2 both have a single digit, and both are replaced by "active".
    EXPECT_EQ(sink.sent[0], std::make_pair(std::string("/kvn/track/active/layer/active/opacity"), 0.5f));
    EXPECT_EQ(sink.sent[5].first, "/kvn/track/active/layer/active/rotation");

    // Index 11 is layer 12. Its number stays in the address, while the track is still replaced by
    // "active".
    kvn_layer& twelfth = layer_at(0, 11);
    sink.sent.clear();
    twelfth.send_motorfader_feedback();
    ASSERT_FALSE(sink.sent.empty());
    EXPECT_EQ(sink.sent[0].first, "/kvn/track/active/layer/12/opacity") << "two digits stay";

    (*cfg)->set(kvn_settings::io_midi_send_to_motorfader, false);
    sink.sent.clear();
    layer.send_motorfader_feedback();
    EXPECT_TRUE(sink.sent.empty()) << "the setting is off";

    (*cfg)->set(kvn_settings::io_midi_send_to_motorfader, true);
    // The setting is on again, so the missing sink is the one reason left for silence. The log was
    // cleared above and must still be empty.
    editor.sink = nullptr;
    layer.send_motorfader_feedback();
    EXPECT_TRUE(sink.sent.empty()) << "no receiver";
}

}  // namespace
