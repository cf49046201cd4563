// The track manager: start-up states, the active track from values and IO
// events, the crossfade pair, snippet reading failures and patches.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "kvn_track_fixture.h"
#include "widgets/kvn_value_fade.h"

namespace {

using kvn_track_test::fake_patch;
using kvn_track_test::track_test;

using TrackManager = track_test;

// Copies the pair in its stored order, oldest member first. The order matters because the front
// member is the one to leave when a third track joins.
std::vector<kvn_track*> pair_of(const kvn_trackmanager& m) {
    return {m.get_crossfade_pair().begin(), m.get_crossfade_pair().end()};
}

// Each block configures first and then makes its own manager, so the counts apply to the tracks
// that follow and nothing carries over from the block before.
TEST_F(TrackManager, StartUpStates) {
    {
        SCOPED_TRACE("default: two tracks crossfading, the first one up");
        configure(2, 8);
        kvn_trackmanager& m = make_manager();
        ASSERT_EQ(m.track_count(), 2);
        // The second track stands in front, so it would be the first to make room for a newcomer.
        EXPECT_EQ(pair_of(m), (std::vector<kvn_track*>{&track(1), &track(0)}));
        EXPECT_FLOAT_EQ(track(0).get_value(), 1.0f);
        EXPECT_FLOAT_EQ(track(1).get_value(), 0.0f);
        EXPECT_FLOAT_EQ(track(1).get_fader_value(), 0.0f);
        // Addresses count from one while indexes count from zero, so index 1 answers to track/2.
        EXPECT_EQ(track(1).get_address(), "/kvn/track/2");
        EXPECT_EQ(m.active_track_index(), 0);
        EXPECT_EQ(track(0).slot_count(), 8);
    }
    {
        SCOPED_TRACE("fixture mode: every track up, no pair");
        // Crossfading is asked for here as well, but fixture mode overrules it: no pair forms and
        // both values start at 1.
        configure(2, 8, true, true);
        kvn_trackmanager& m = make_manager();
        EXPECT_TRUE(m.get_crossfade_pair().empty());
        EXPECT_FLOAT_EQ(track(0).get_value(), 1.0f);
        EXPECT_FLOAT_EQ(track(1).get_value(), 1.0f);
    }
    {
        SCOPED_TRACE("one track");
        configure(1, 8);
        kvn_test::log_recorder log;
        kvn_trackmanager& m = make_manager();
        EXPECT_TRUE(m.get_crossfade_pair().empty());
        EXPECT_FLOAT_EQ(track(0).get_value(), 1.0f);
        m.select_track(1);
        EXPECT_EQ(log.texts(wxLOG_Message), (std::vector<std::string>{"Selected track index out of bounds: 1"}));
    }
    {
        SCOPED_TRACE("no track");
        // Without tracks, lookups and place_clip return empty references, while the calls that
        // work on the active track throw.
        configure(0, 8);
        kvn_trackmanager& m = make_manager();
        EXPECT_FALSE(m.get_track(0));
        EXPECT_FALSE(m.get_active_track());
        EXPECT_FALSE(m.place_clip(make_clip(), -33, -33));
        for (const auto& call : std::vector<std::function<void()>>{
                 [&] { m.remove_layer_at(0); }, [&] { m.clear_active_track(); }, [&] { m.select_layer(0); },
                 [&] { m.used_layer_count(); }, [&] { m.get_selected_layer(); }, [&] { m.move_layer(0, 1); }}) {
            // A plain EXPECT_THROW would not check the message, so the exception is caught by
            // hand. ADD_FAILURE does not end the test, so the remaining calls are still tried.
            try {
                call();
                ADD_FAILURE() << "no exception";
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "Null pointer");
            }
        }
    }
}

// With two tracks, the fractions 0.2 and 0.24 pick the first and 0.5 the second. Whole numbers
// from 1 count tracks from one: 1.0 is the first, 2.0 the second, and 3.0 stays on the last. A
// negative value picks the first, while 0.8 names no track, so it logs one message and leaves the
// active track alone.
TEST_F(TrackManager, ValuesAndEventsPickTracks) {
    configure(2, 8);
    kvn_trackmanager& m = make_manager();
    struct row {
        float value;
        int active;  // -1: out of bounds, the active track stays
    };
    const row rows[] = {{0.5f, 1}, {0.2f, 0}, {3.0f, 1}, {0.8f, -1}, {-1.0f, 0}, {2.0f, 1}, {1.0f, 0}, {0.24f, 0}};
    for (const row& r : rows) {
        // Starts from the other track, so that a call that does nothing cannot pass. For the
        // out-of-bounds row it starts from track 0.
        m.select_track(r.active < 0 ? 0 : 1 - r.active);
        const int before = m.active_track_index();
        // Created after select_track, so only messages caused by setValue are counted.
        kvn_test::log_recorder log;
        m.setValue(r.value);
        EXPECT_EQ(m.active_track_index(), r.active < 0 ? before : r.active) << r.value;
        EXPECT_EQ(log.texts(wxLOG_Message).size(), r.active < 0 ? 1u : 0u) << r.value;
    }
    struct event_row {
        float raw;
        int active;
    };
    // Raw event values count tracks from one and lose their fraction: 1.9 is the first track and
    // 2.7 the second, while 0.5 also gives the first. The rows alternate between the tracks, so
    // each event has to cause a change.
    for (const event_row& r : {event_row{2.0f, 1}, event_row{1.9f, 0}, event_row{2.7f, 1}, event_row{0.5f, 0}}) {
        kvn_io_event event;
        event.raw_value = r.raw;
        m.set_value_from(event);
        EXPECT_EQ(m.active_track_index(), r.active) << r.raw;
    }
}

// track_selector_value must survive the way back: multiplied by the count and cut to an integer,
// it has to give the same index. A float just below the exact fraction would give i - 1. It must
// also stay under 1, since setValue takes 1.0 as the first track.
TEST_F(TrackManager, TheSelectorFindsEveryTrackForEveryCount) {
    for (int count = 1; count <= 64; ++count) {
        for (int i = 0; i < count; ++i) {
            const float v = track_selector_value(i, count);
            // An ASSERT stops at the first mismatch; the two loops cover 2080 pairs and could
            // otherwise flood the log.
            ASSERT_EQ(static_cast<int>(static_cast<float>(count) * v), i) << i << " of " << count;
            ASSERT_LT(v, 1.0f);
        }
    }
    configure(6, 2);
    kvn_trackmanager& m = make_manager();
    m.set_active_track(m.get_track(5));
    EXPECT_EQ(m.active_track_index(), 5);
    EXPECT_TRUE(m.is_active_track(&track(5)));
    EXPECT_EQ(m.index_of_track(&track(4)), 4);
    // A null track answers 0, the same as the first track, so the result alone does not show that
    // a track was found.
    EXPECT_EQ(m.index_of_track(nullptr), 0);
}

TEST_F(TrackManager, TheCrossfadePartnerFollowsWithoutEcho) {
    configure(3, 2);
    kvn_trackmanager& m = make_manager();
    track(0).setValue(0.3f);
    EXPECT_FLOAT_EQ(track(1).get_fader_value(), 0.7f);
    EXPECT_FLOAT_EQ(track(1).get_value(), 0.7f);
    EXPECT_FLOAT_EQ(track(0).get_value(), 0.3f) << "the partner does not set it back";
    track(1).setValue(0.9f);
    // In float arithmetic 1 - 0.9 is not exactly 0.1, hence the tolerance.
    EXPECT_NEAR(track(0).get_value(), 0.1f, 1e-6);
    track(2).setValue(0.5f);
    EXPECT_NEAR(track(0).get_value(), 0.1f, 1e-6) << "not a member";

    // The pair holds two tracks at most: adding track 2 to {1, 0} drops track 1 from the front and
    // leaves {0, 2}.
    m.set_crossfade_member(&track(2), true);
    EXPECT_EQ(pair_of(m), (std::vector<kvn_track*>{&track(0), &track(2)}));
    EXPECT_FALSE(track(1).is_crossfade_on()) << "the oldest member left";
    EXPECT_TRUE(track(2).is_crossfade_on());
    // Track 0 now follows track 2 and goes to 0.75, while track 1 keeps the 0.9 it had before it
    // left.
    track(2).setValue(0.25f);
    EXPECT_FLOAT_EQ(track(0).get_value(), 0.75f);
    EXPECT_FLOAT_EQ(track(1).get_value(), 0.9f);

    m.set_crossfade_member(&track(0), false);
    EXPECT_EQ(pair_of(m), (std::vector<kvn_track*>{&track(2)}));
    track(2).setValue(0.5f);
    EXPECT_FLOAT_EQ(track(0).get_value(), 0.75f) << "one member crossfades with nobody";
}

// The third argument of configure is false, so the manager starts without a pair and only the
// toggles build it.
TEST_F(TrackManager, TheCrossfadeToggleJoinsAndLeavesThePair) {
    configure(2, 2, false);
    kvn_trackmanager& m = make_manager();
    EXPECT_TRUE(m.get_crossfade_pair().empty());
    track(0).Crossfade.setValue(1.0f);
    EXPECT_EQ(pair_of(m), (std::vector<kvn_track*>{&track(0)}));
    track(1).Crossfade.setValue(1.0f);
    // Track 0 is already on. Were this treated as a new join, it would move behind track 1 and
    // become the younger member.
    track(0).Crossfade.setValue(1.0f);
    EXPECT_EQ(pair_of(m), (std::vector<kvn_track*>{&track(0), &track(1)})) << "no change, no reorder";
    track(0).Crossfade.setValue(0.0f);
    EXPECT_EQ(pair_of(m), (std::vector<kvn_track*>{&track(1)}));
}

TEST_F(TrackManager, MissingSnippetFilesAreReportedAndLeaveEmptyLists) {
    // The files have to go before make_manager, because the manager reads them while it is being
    // made.
    std::filesystem::remove(folder / "layer-wipe-track" / "wipemodes.txt");
    std::filesystem::remove(folder / "layer-wipe-track" / "layermodes.txt");
    kvn_test::log_recorder log;
    kvn_trackmanager& m = make_manager();
    EXPECT_TRUE(m.get_wipe_mode_names().IsEmpty());
    EXPECT_TRUE(m.get_wipe_source().empty());
    EXPECT_TRUE(m.get_layer_mode_code().empty());
    // The messages are joined into one text, so the checks depend neither on their order nor on
    // other errors logged alongside.
    std::string errors;
    for (const auto& text : log.texts(wxLOG_Error)) errors += text + "|";
    EXPECT_NE(errors.find("Wipe modes file corrupt, please re-install"), std::string::npos) << errors;
    EXPECT_NE(errors.find("Layer modes file corrupt, please re-install"), std::string::npos) << errors;
    EXPECT_EQ(track(0).Mode.entry_count(), 0u);
}

// Follows the names from the files through the manager to where they are used: wipe modes become
// entries of a track's Mode, layer modes entries of a layer's Mode.
TEST_F(TrackManager, TheSnippetsReachTheTracksAndLayers) {
    kvn_trackmanager& m = make_manager();
    ASSERT_EQ(m.get_wipe_mode_names().GetCount(), 3u);
    EXPECT_EQ(track(0).Mode.entry_count(), 3u);
    ASSERT_EQ(m.get_layer_mode_names().GetCount(), 2u);
    EXPECT_EQ(m.get_layer_mode_names()[1], "add");
    const kvn_wptr<kvn_layer> layer = m.place_clip(make_clip(), -33, -33);
    EXPECT_EQ(layer->Mode.entry_count(), 2u);
    EXPECT_EQ(relay.active_track().target(), static_cast<kvn_layer_track*>(&track(0)));
}

// A patch with three tracks played onto track 1 of four fills tracks 1, 0
// and 3; the fades start there and nowhere else.
TEST_F(TrackManager, APatchLoadsBackwardsFromTheGivenTrack) {
    configure(4, 2, false);
    kvn_trackmanager& m = make_manager();
    // Compiling every track clears its pending state, so the last check of this test sees only
    // what the patch load asked for.
    for (int i = 0; i < 4; ++i) track(static_cast<unsigned>(i)).compile();
    auto* patch = new fake_patch();
    // The reference does not own the patch, so the test deletes it itself once nothing uses it any
    // more.
    const kvn_wptr<kvn_track_patch> ref(patch);
    patch->add_tracks(3);
    patch->fade_in_time = 500;
    patch->force_fade_mode = true;
    // Written in capitals on purpose: the tracks are expected to report the name in lower case.
    patch->fade_in_mode = "WIPELEFT";
    const int rebuilds = services.rebuilds;

    m.load_patch(ref, m.get_track(1));

    // Counting down from track 1 and wrapping at the front of four tracks gives 1, 0, 3. Track 2
    // is the one left out, and it keeps its default "fade".
    for (const unsigned i : {1u, 0u, 3u}) {
        // has_value_fade is asked first, so get_value_fade is only called on a track that has a
        // fade.
        EXPECT_TRUE(track(i).has_value_fade() && track(i).get_value_fade().is_running()) << i;
        EXPECT_FLOAT_EQ(track(i).get_value(), 0.0f) << i;
        EXPECT_EQ(track(i).get_wipe_name(), "wipeleft") << i;
    }
    EXPECT_FALSE(track(2).has_value_fade() && track(2).get_value_fade().is_running());
    EXPECT_EQ(track(2).get_wipe_name(), "fade");
    EXPECT_EQ(services.current_patch, patch);
    EXPECT_GT(services.rebuilds, rebuilds);
    // Every track needs a rebuild, including track 2, which received nothing from the patch.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(track(static_cast<unsigned>(i)).compile_pending()) << i;
    delete patch;
}

TEST_F(TrackManager, APatchLoadStopsOnAForeignRootAndKeepsRunningWithoutFades) {
    configure(2, 2, false);
    kvn_trackmanager& m = make_manager();
    auto* patch = new fake_patch();
    const kvn_wptr<kvn_track_patch> ref(patch);
    patch->add_tracks(1);
    patch->fade_in_time = 500;

    // The foreign root comes first, while no patch is current, so a null pointer afterwards proves
    // that the load stopped before recording anything.
    patch->element.SetValue("SomethingElse");
    m.load_patch(ref, m.get_track(0));
    EXPECT_EQ(services.current_patch, nullptr);

    patch->element.SetValue("KovantaPatch_V2_0");
    // The patch still carries a fade time of 500, yet with this flag no fade starts and the track
    // stays at full value.
    patch->keep_running = true;
    m.load_patch(ref, m.get_track(0));
    EXPECT_EQ(services.current_patch, patch);
    EXPECT_FALSE(track(0).has_value_fade() && track(0).get_value_fade().is_running());
    EXPECT_FLOAT_EQ(track(0).get_value(), 1.0f);

    // An empty patch or an empty track reference must simply be ignored. Nothing is checked after
    // these two calls; the test fails only if one of them throws or crashes.
    m.load_patch({}, m.get_track(0));
    m.load_patch(ref, {});
    delete patch;
}

// Each track gets its own fade mode, which serves as its label in the stored XML.
TEST_F(TrackManager, StoredTracksStartAtTheActiveOneAndWrap) {
    configure(3, 2, false);
    kvn_trackmanager& m = make_manager();
    const char* modes[] = {"fade", "wipeleft", "wiperight"};
    for (unsigned i = 0; i < 3; ++i) track(i).set_fade_mode(modes[i]);
    m.select_track(1);
    auto* patch = new fake_patch();
    const kvn_wptr<kvn_track_patch> ref(patch);

    m.store_tracks_into_patch(ref, 3);

    std::vector<std::string> stored;
    for (const TiXmlElement* e = patch->element.FirstChildElement("Track"); e; e = e->NextSiblingElement("Track"))
        stored.emplace_back(e->Attribute("fade_mode"));
    // Storing begins at active track 1 and counts down with a wrap, the same order in which a
    // patch is loaded: 1, 0, 2, which reads as wipeleft, fade, wiperight.
    EXPECT_EQ(stored, (std::vector<std::string>{"wipeleft", "fade", "wiperight"}));
    delete patch;
}

}  // namespace
