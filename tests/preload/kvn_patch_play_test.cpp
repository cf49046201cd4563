// Playing patches onto real tracks: the stored tracks land by the modulo
// rule, fades and wipe modes follow the patch's settings (never for a
// sequel), and stop and pause touch only what the patch itself made.
#include "clips/kvn_clip.h"
#include "foundation/report/kvn_translation.h"
#include "widgets/kvn_value_fade.h"

#include "preload/kvn_patchset_fixture.h"

namespace kvn_patchset_test {
namespace {

// Tests here build patches from element text, act on one of them, and read the outcome back from
// the tracks, the set or the patch. A play goes from the patch onto the track manager's layers,
// while the faked services record it in their played list and make that patch the set's current
// one. The text is loaded and the set renumbered before a test calls any setter, so the setters
// act on a loaded, numbered patch. Titles, drops, mouse releases and the copying of settings are
// checked the same way.
class patch_play_test : public patchset_test {};

// playout_track counts from 1, so 1 means track 0. The expected tracks fit (start - i) mod 4 for
// stored track i: 0 gives 0, -1 gives 3 and -2 gives 2.
TEST_F(patch_play_test, three_stored_tracks_onto_track_0_of_4_land_on_0_3_and_2) {
    use_tracks(4);
    kvn_patch& patch =
        add_patch("<KovantaPatch_V2_0 fade_in_time=\"0\" playout_track=\"1\"><Track fade_mode=\"Fade\">" +
                  stored_clip_on_slot(1, "media/a.mp4", 0) + "</Track><Track fade_mode=\"Fade\">" +
                  stored_clip_on_slot(2, "media/b.mp4", 0) + "</Track><Track fade_mode=\"Fade\">" +
                  stored_clip_on_slot(3, "media/c.mp4", 0) + "</Track></KovantaPatch_V2_0>");
    // Selecting another track shows that an explicit playout_track wins: if the selection decided,
    // clip a would land on track 2.
    manager->select_track(2);
    patch.play();
    EXPECT_EQ(movie_on(0), "a");
    EXPECT_EQ(movie_on(3), "b");
    EXPECT_EQ(movie_on(2), "c");
    EXPECT_EQ(movie_on(1), "");
    EXPECT_EQ(set().current_patch(), &patch);
    EXPECT_EQ(patch.made_layer_list().size(), 3u);
    EXPECT_EQ(patch.made_clip_list().size(), 3u);
}

// The limit is exclusive: 11 ms fades and 10 ms does not, yet both cases end in the patch's wipe
// mode. Fading and taking over the mode are therefore separate decisions, and a sequel switches
// off both.
TEST_F(patch_play_test, fades_and_wipe_modes_follow_the_settings_except_for_a_sequel) {
    struct fade_case {
        const char* name;
        int fade_in_time;
        bool sequel;
        bool force;
        bool fading;
        const char* wipe;  // the track's wipe mode afterwards
    } cases[] = {
        {"a fade above 10 ms fades the track in", 11, false, true, true, "Wipe"},
        {"10 ms plays without a fade", 10, false, true, false, "Wipe"},
        {"without the force flag the element's own mode stays", 500, false, false, true, "Fade"},
        {"a sequel never fades nor changes the wipe mode", 500, true, true, false, "Fade"},
    };
    for (const fade_case& c : cases) {
        SCOPED_TRACE(c.name);
        // New tracks and a new set for each case keep a running fade or a changed wipe mode from
        // leaking into the next one.
        use_tracks(2);
        track(0).set_fade_mode("Fade");
        // A fade-in starts from 0, so the track is first put at full value; otherwise the later
        // check for 0 would pass without any fade.
        track(0).setValue(1.0f);
        kvn_patch& patch = add_patch("<KovantaPatch_V2_0><Track fade_mode=\"Fade\">" +
                                     stored_clip_on_slot(1, "media/a.mp4", 0) + "</Track></KovantaPatch_V2_0>");
        patch.set_fade_in_time(c.fade_in_time);
        patch.set_sequel(c.sequel);
        patch.set_force_fade_mode(c.force);
        patch.set_fade_mode("wipe");
        patch.play();
        EXPECT_EQ(track(0).has_value_fade() && track(0).get_value_fade().is_running(), c.fading);
        EXPECT_EQ(track(0).get_wipe_name(), c.wipe);
        if (c.fading) {
            EXPECT_FLOAT_EQ(track(0).get_value(), 0.0f);
        }
    }
}

TEST_F(patch_play_test, stop_and_pause_touch_only_the_patch_own_clips_and_layers) {
    kvn_patch& own = add_movie_patch("own", "a.mp4", 1);
    // The other patch goes to slot 1 of the second track. movie_on reads slot 0 alone, so its
    // presence is checked through get_layer(1) instead.
    kvn_patch& other =
        add_patch("<KovantaPatch_V2_0 fade_in_time=\"0\" playout_track=\"2\"><Track fade_mode=\"Fade\">" +
                  stored_clip_on_slot(2, "media/b.mp4", 1) + "</Track></KovantaPatch_V2_0>");
    own.play();
    other.play();
    ASSERT_EQ(movie_on(0), "a");
    ASSERT_TRUE(track(1).get_layer(1));
    kvn_clip* own_clip = own.made_clip_list().at(0).target();
    kvn_clip* other_clip = other.made_clip_list().at(0).target();
    const wxString other_mode = other_clip->get_play_mode_name();

    own.toggle_pause();
    EXPECT_TRUE(own.is_paused());
    EXPECT_EQ(own_clip->get_play_mode_name(), translate("stop"));
    EXPECT_EQ(other_clip->get_play_mode_name(), other_mode);
    // Playing a paused patch only resumes it.
    const std::size_t played = services.played.size();
    own.play();
    EXPECT_FALSE(own.is_paused());
    EXPECT_NE(own_clip->get_play_mode_name(), translate("stop"));
    EXPECT_EQ(services.played.size(), played) << "nothing was loaded again";
    // A clip whose mode changed while paused keeps it when resumed.
    own.toggle_pause();
    // The pause has just put the clip on stop. Changing it to loop now checks that resuming does
    // not write back the mode remembered from before the pause.
    own_clip->set_play_mode(translate("loop"));
    own.toggle_pause();
    EXPECT_EQ(own_clip->get_play_mode_name(), translate("loop"));

    // The counter keeps running across the test, so the difference is what counts: 1 is the
    // patch's own clip, and 2 would mean the other patch's clip went too.
    const int removals = clip_services.live_clip_removals;
    own.stop();
    EXPECT_EQ(clip_services.live_clip_removals - removals, 1);
    EXPECT_EQ(movie_on(0), "");
    EXPECT_TRUE(track(1).get_layer(1)) << "the other patch's layer stays";
    EXPECT_TRUE(own.made_layer_list().empty());
    // A stop leaves the pause button toggled as well, not the stop button alone.
    EXPECT_TRUE(own.pause_button_toggled());
    EXPECT_TRUE(own.stop_button_toggled());
}

// The fields apply in order: title and load index, then the edit, then the numbering. A null entry
// and an empty one differ: null ends the edit without text and keeps the title, while a confirmed
// empty text gives a lone hash.
struct title_case {
    const char* name;
    const char* title;
    int load_index;
    bool edit;            // an edit that ends
    const char* entered;  // typed and confirmed; nullptr: focus lost
    int position;         // then numbered at this position (-1: not)
    const char* expected;
};

TEST_F(patch_play_test, titles_follow_their_rules) {
    // Positions count from 0 and shown numbers from 1, so position 2 shows 3. A purely numeric
    // title is replaced on numbering, which is why a typed 12 becomes #12: at position 0 it would
    // otherwise turn into 1.
    const title_case cases[] = {
        {"an empty title shows the position", "", 0, false, nullptr, 2, "3"},
        {"a numeric title follows renumbering", "7", 0, false, nullptr, 0, "1"},
        {"a hash and digits stay", "#7", 0, false, nullptr, 0, "#7"},
        {"letters stay", "Intro", 0, false, nullptr, 4, "Intro"},
        {"12 entered is protected", "Intro", 0, true, "12", 0, "#12"},
        {"an empty entry is a lone hash", "Intro", 0, true, "", 0, "#"},
        {"a signed number is protected", "Intro", 0, true, "-5", -1, "#-5"},
        {"the load index is a suffix", "Intro", 4, true, nullptr, -1, "Intro/4"},
        {"editing strips the suffix first", "Intro/4", 0, true, nullptr, -1, "Intro"},
        {"A/B entered ends as A", "x", 0, true, "A/B", -1, "A"},
        {"A/B with load index 4 ends as A/4", "x", 4, true, "A/B", -1, "A/4"},
    };
    for (const title_case& c : cases) {
        SCOPED_TRACE(c.name);
        // add_patch renumbers the set before the title is given, so that pass cannot alter the
        // title under test. Earlier patches stay in the set but are not read again.
        kvn_patch& patch = add_patch("<KovantaPatch_V2_0/>");
        patch.set_title(c.title);
        patch.set_load_index(c.load_index);
        if (c.edit) {
            patch.begin_title_edit();
            EXPECT_TRUE(patch.is_editing_title());
            const wxString entered = c.entered ? wxString::FromUTF8(c.entered) : wxString();
            patch.end_title_edit(c.entered ? &entered : nullptr);
            EXPECT_FALSE(patch.is_editing_title());
        }
        if (c.position >= 0) patch.set_index(c.position);
        EXPECT_EQ(patch.get_title(), wxString::FromUTF8(c.expected));
    }
    // The load-index control's change runs the suffix rule.
    kvn_patch& patch = add_patch("<KovantaPatch_V2_0 title=\"Intro/4\"/>");
    // The new index must be in place before the notification, because the suffix rule works from
    // it: with 0 the title loses its /4.
    patch.set_load_index(0);
    patch.receive_notification(
        t_widget_notification{kvn_patch::index_load_index, 0.0f, 0.0f, kvn_patch::kind_control_changed});
    EXPECT_EQ(patch.get_title(), "Intro");
}

// The patch receiving the call is the one being dragged, and the argument is what it was dropped
// on: C dropped on A takes A's place, giving C, A, B. Letter titles survive renumbering, so they
// can identify the patches.
TEST_F(patch_play_test, drops_act_by_the_other_widget_kind) {
    kvn_patch& a = add_movie_patch("A", "a.mp4", 1);
    kvn_patch& b = add_movie_patch("B", "b.mp4", 2);
    kvn_patch& c = add_movie_patch("C", "c.mp4", 3);
    EXPECT_FALSE(c.accept_drop(kvn_wptr<kvn_widget>(static_cast<kvn_widget*>(&c))));
    EXPECT_TRUE(c.accept_drop(kvn_wptr<kvn_widget>(static_cast<kvn_widget*>(&a))));
    EXPECT_EQ(titles(), (std::vector<std::string>{"C", "A", "B"}));
    EXPECT_TRUE(b.accept_drop(kvn_wptr<kvn_widget>(static_cast<kvn_widget*>(&track(1)))));
    EXPECT_EQ(movie_on(1), "b");
    EXPECT_EQ(movie_on(0), "");
    EXPECT_TRUE(a.accept_drop(kvn_wptr<kvn_widget>(static_cast<kvn_widget*>(&set()))))
        << "a kind without an action is taken";
    EXPECT_EQ(set().patch_count(), 3);
}

TEST_F(patch_play_test, a_release_takes_the_widget_holding_the_mouse_or_toggles_the_size) {
    kvn_patch& patch = add_movie_patch("A", "a.mp4", 1);
    t_widget_mouse_event release{};
    release.kind = t_widget_mouse_event::kind_release;
    registry->active_widget = kvn_wptr<kvn_widget>(static_cast<kvn_widget*>(&track(1)));
    patch.handle_mouseevent(release);
    EXPECT_EQ(movie_on(1), "a");
    EXPECT_FALSE(registry->active_widget) << "playing clears the widget holding the mouse";
    // This release depends on the first one having cleared the active widget; with a track still
    // held it would play again instead of toggling the size.
    patch.handle_mouseevent(release);
    patch.step_maximize();
    patch.step_maximize();
    EXPECT_TRUE(patch.is_maximized());
}

// The source's playout track 3 and force flag 0 differ from what a bare patch reports, so copying
// either by mistake would show. keep_running in the text is what is_sequel reads.
TEST_F(patch_play_test, copying_settings_takes_all_but_the_playout_and_the_force_flag) {
    kvn_patch& from = add_patch(
        "<KovantaPatch_V2_0 title=\"Old/3\" keep_running=\"1\" fade_in_time=\"750\" fade_in_mode=\"Wipe\" "
        "playout_track=\"3\" load_patch_indexed=\"3\" force_use_patch_fade_mode=\"0\"/>");
    kvn_patch& to = add_patch("<KovantaPatch_V2_0/>");
    to.copy_settings_from(from);
    EXPECT_EQ(to.get_title(), "Old/3");
    EXPECT_TRUE(to.is_sequel());
    EXPECT_EQ(to.get_fade_in_time(), 750);
    EXPECT_EQ(to.get_fade_mode(), "Wipe");
    EXPECT_EQ(to.get_load_index(), 3);
    EXPECT_EQ(to.get_playout_text(), "active");
    EXPECT_TRUE(to.get_force_fade_mode());
}

}  // namespace
}  // namespace kvn_patchset_test
