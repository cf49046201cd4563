// A track's remote control: "clear" and "preview", a number as its value
// (or its Fader's) with the crossfade partner following, and the values it
// lists for a synchronised group under its own address.
#include <gtest/gtest.h>
#include <lo/lo.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "kvn_track_fixture.h"
#include "widgets/addresses/kvn_addresscontext.h"
#include "widgets/events/kvn_io_event.h"
#include "widgets/kvn_lo_osc_fakes.h"

namespace {

using kvn_test::lo_received_message;
using kvn_track_test::track_test;

class TrackRemote : public track_test {
protected:
    // A failed ASSERT in the base SetUp only leaves that function, hence the check before going
    // on. The addresses are entered in the registry here because later tests resolve paths such as
    // /kvn/track/1/fader through it.
    void SetUp() override {
        track_test::SetUp();
        if (HasFatalFailure()) return;
        make_manager();
        manager->enter_addresses(*registry);
    }

    template <typename Build>
    bool send(kvn_track& target, Build&& build, kvn_osc_reply_sender* sender = nullptr) {
        // The address in the message is fixed, whichever track is the target: osc_message is
        // called directly on the target with an empty remainder, so no address lookup takes part.
        const lo_received_message message("/kvn/track/1", std::forward<Build>(build), nullptr, sender);
        return target.osc_message(message, "");
    }
};

TEST_F(TrackRemote, ClearInCapitalsMakesTheTrackActiveAndEmptiesIt) {
    // The arguments after the clip are the track and then the slot. Track 1 gets slots 0 and 2,
    // and track 0 gets one clip that must survive the clear.
    manager->place_clip(make_clip(), 1, 0);
    manager->place_clip(make_clip(), 1, 2);
    manager->place_clip(make_clip(), 0, 0);
    // Track 0 is made active first, so that finding track 1 active afterwards can only come from
    // the clear.
    manager->set_active_track(manager->get_track(0));
    EXPECT_TRUE(send(track(1), [](lo_message m) { lo_message_add_string(m, "CLEAR"); }));
    EXPECT_EQ(manager->get_active_track().target(), &track(1));
    EXPECT_FALSE(track(1).get_layer(0));
    EXPECT_FALSE(track(1).get_layer(2));
    EXPECT_TRUE(track(0).get_layer(0)) << "the other track keeps its layer";
    // The slots are empty as soon as the message returns, but the released layers are deleted by
    // the per-frame pass, which the test has to run itself.
    next_frame();
    next_frame();
    EXPECT_TRUE(track(1).get_released_layers().empty()) << "deleted over the following frames";
}

TEST_F(TrackRemote, PreviewAnswersAndChangesNothing) {
    manager->place_clip(make_clip(source), 0, 0);
    track(0).render();
    const float value = track(0).get_value();
    kvn_preview_test::catching_sender sender;
    // The answer goes to the sender carried by the message, so exactly one reply is expected there
    // while the value and the layer stay as they were.
    EXPECT_TRUE(send(
        track(0), [](lo_message m) { lo_message_add_string(m, "preview"); }, &sender));
    EXPECT_EQ(sender.sent.size(), 1u);
    EXPECT_FLOAT_EQ(track(0).get_value(), value);
    EXPECT_TRUE(track(0).get_layer(0));
}

TEST_F(TrackRemote, ANumberSetsTheFaderAndTheCrossfadePartnerFollows) {
    ASSERT_TRUE(track(0).is_crossfade_on());
    ASSERT_TRUE(track(1).is_crossfade_on());
    // The partner takes the rest up to 1: 0.25 here leaves 1 - 0.25 = 0.75 on track 1.
    EXPECT_TRUE(send(track(0), [](lo_message m) { lo_message_add_float(m, 0.25f); }));
    EXPECT_FLOAT_EQ(track(0).get_fader_value(), 0.25f);
    EXPECT_FLOAT_EQ(track(0).get_value(), 0.25f);
    EXPECT_FLOAT_EQ(track(1).get_value(), 0.75f);
    // "fade" is the name of a wipe in the test's snippets, yet as a message to the track it is
    // refused.
    EXPECT_FALSE(send(track(0), [](lo_message m) { lo_message_add_string(m, "fade"); }))
        << "an unknown word is not taken";
}

// The track's value is its Fader's, whoever writes the Fader: the partner
// follows and the track reports the new value (info, the state values).
TEST_F(TrackRemote, AValueWrittenToTheFaderIsTheTracksValue) {
    ASSERT_TRUE(track(1).is_crossfade_on());
    struct writer {
        const char* who;
        std::function<void(unsigned, float)> write;  // track index, value
    };
    // Each row writes the same Fader by another route, and the loop below puts the same numbers
    // through all of them. A new way of writing the Fader belongs here as another row.
    const std::vector<writer> writers{
        {"OSC to the fader's address",
         [this](unsigned t, float value) {
             // Addresses count tracks from 1 and the fixture counts from 0, so index 0 becomes
             // /kvn/track/1/fader.
             const std::string address = "/kvn/track/" + std::to_string(t + 1) + "/fader";
             kvn_addresscontext_ref context;
             const kvn_wptr<kvn_widget> resolved = registry->resolve_address(address);
             // A failure here leaves only the lambda, so the dereference below is skipped but the
             // checks in the loop still run.
             ASSERT_EQ(resolved.target(), static_cast<kvn_widget*>(&track(t).Fader));
             const lo_received_message message(address, [value](lo_message m) { lo_message_add_float(m, value); });
             EXPECT_TRUE(resolved->receive_osc(message, ""));
         }},
        {"a mapping line",
         [this](unsigned t, float value) {
             track(t).Fader.set_value_from(
                 kvn_io_event{value, value, kvn_io_event::mode_fix, kvn_io_event::source_midi});
         }},
        {"the slider itself", [this](unsigned t, float value) { track(t).Fader.setValue(value); }},
    };
    for (const writer& row : writers) {
        SCOPED_TRACE(row.who);
        // Every row starts from 0.25 and 0.75, so the 0.9 and 0.1 left by the previous row cannot
        // satisfy its checks. Writing 0.6 to track 0 must then give 0.4 on track 1, and writing
        // 0.1 to track 1 must give 0.9 on track 0.
        EXPECT_TRUE(send(track(0), [](lo_message m) { lo_message_add_float(m, 0.25f); }));
        ASSERT_FLOAT_EQ(track(1).get_value(), 0.75f);
        row.write(0, 0.6f);
        EXPECT_FLOAT_EQ(track(0).get_fader_value(), 0.6f);
        EXPECT_FLOAT_EQ(track(0).get_value(), 0.6f);
        EXPECT_FLOAT_EQ(track(1).get_fader_value(), 0.4f);
        EXPECT_FLOAT_EQ(track(1).get_value(), 0.4f);
        std::map<std::string, float> values;
        track(0).collect_values("/kvn/track/1/", values);
        EXPECT_FLOAT_EQ(values.at("/kvn/track/1/"), 0.6f);
        // And from the partner's side.
        row.write(1, 0.1f);
        EXPECT_FLOAT_EQ(track(1).get_value(), 0.1f);
        EXPECT_FLOAT_EQ(track(0).get_value(), 0.9f);
        EXPECT_FLOAT_EQ(track(0).get_fader_value(), 0.9f);
    }
}

TEST_F(TrackRemote, CollectedValuesListTheTrackAndItsLayersByNumber) {
    manager->place_clip(make_clip(), 0, 0);
    // Slot 3 is listed as layer 4, since the addresses count from 1. The slots between stay empty
    // and must add no keys, which the loop over all the values checks.
    manager->place_clip(make_clip(), 0, 3);
    track(0).set_fader_value(0.4f);
    // The map starts with a stale 0.9 under the track's own key, to show that collecting replaces
    // an entry and does not keep the old one.
    std::map<std::string, float> values{{"/kvn/track/1/", 0.9f}};
    track(0).collect_values("/kvn/track/1/", values);
    EXPECT_FLOAT_EQ(values.at("/kvn/track/1/"), 0.4f) << "an existing entry is overwritten";
    EXPECT_EQ(values.count("/kvn/track/1/layer/1/opacity"), 1u);
    EXPECT_EQ(values.count("/kvn/track/1/layer/4/opacity"), 1u);
    for (const auto& [key, value] : values) {
        // Calling rfind with position 0 tries only the start of the key, so comparing the result
        // with 0 is a test for a prefix.
        const bool own = key == "/kvn/track/1/" || key.rfind("/kvn/track/1/layer/1/", 0) == 0 ||
                         key.rfind("/kvn/track/1/layer/4/", 0) == 0;
        EXPECT_TRUE(own) << key;
    }

    kvn_addresscontext_ref context;
    // The keys that were collected must also work as addresses: the same strings lead back to the
    // track and to the Opacity of the layer in slot 3.
    EXPECT_EQ(registry->resolve_address("/kvn/track/1/").target(), static_cast<kvn_widget*>(&track(0)));
    EXPECT_EQ(registry->resolve_address("/kvn/track/1/layer/4/opacity").target(),
              static_cast<kvn_widget*>(&track(0).get_layer(3)->Opacity));
}

}  // namespace
