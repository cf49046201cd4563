// Editing a preload: retitling on a new media, copying into another
// preload with and without Shift, clearing, the preview countdown that
// lets go of the media, the prefetch look-ahead, and the preload's content
// of a "clipdescription" element.
#include <tinyxml.h>

#include <cmath>
#include <limits>
#include <string>

#include "preload/kvn_preloadclip_fixture.h"

namespace {

using kvn_preloadclip_test::preloadclip_test;
using preloadedit_test = preloadclip_test;

// The title counts as customised when it differs from the display name of the media being
// replaced. "first" on the media "first" therefore becomes "second", while "Opening" stays.
TEST_F(preloadedit_test, a_new_media_retitles_unless_the_title_was_customised) {
    struct retitle_case {
        const char* name;
        const char* custom_title;  // null: keep the title the first media gave
        const char* expected;
    };
    const retitle_case cases[] = {
        {"title of the old media", nullptr, "second"},
        {"customised title", "Opening", "Opening"},
        // An empty title differs from the old media's name: it stays (the
        // display name then falls back on the media).
        {"empty title", "", ""},
    };
    for (const retitle_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round makes a new preload, so a title set in one case cannot reach the next.
        kvn_preloadclip& p = preload(0, movie("first"));
        EXPECT_EQ(p.get_title(), wxString("first"));
        if (c.custom_title) p.set_title(c.custom_title);
        p.set_media(movie("second"), true);
        EXPECT_EQ(p.get_title(), wxString(c.expected));
    }
    // The same media again changes nothing.
    kvn_preloadclip& p = preload(0, movie("first"));
    p.set_title("mine");
    p.set_media(p.get_media(), true);
    EXPECT_EQ(p.get_title(), wxString("mine"));
}

TEST_F(preloadedit_test, display_name_is_the_title_else_the_media_name) {
    kvn_preloadclip& empty = preload();
    wxString name = "unchanged";
    // Without title and media there is no name to give, which the return value tells; the name
    // itself comes back through the argument.
    EXPECT_FALSE(empty.get_display_name(name));
    kvn_preloadclip& p = preload(1, movie("clip"));
    p.set_title("");
    ASSERT_TRUE(p.get_display_name(name));
    EXPECT_EQ(name, wxString("clip"));
    p.set_title("Stage left");
    ASSERT_TRUE(p.get_display_name(name));
    EXPECT_EQ(name, wxString("Stage left"));
}

TEST_F(preloadedit_test, copy_to_takes_layer_settings_choices_and_target_unless_shift_is_held) {
    // Title and media are copied in both rounds. With Shift the destination keeps what it had:
    // opacity 0.9, the target "floor" and both placement choices at 0, which a new preload starts
    // with.
    for (const bool shift : {false, true}) {
        SCOPED_TRACE(shift ? "Shift held" : "no Shift");
        kvn_preloadclip& source = preload(0, movie("source"));
        source.set_title("Source");
        source.own_layer_settings().Opacity.setValue(0.3f);
        source.set_track_placement(2);
        source.set_layer_placement(3);
        source.set_keystone_target_name("wall");
        kvn_preloadclip& dest = preload(1, movie("dest"));
        dest.own_layer_settings().Opacity.setValue(0.9f);
        dest.set_keystone_target_name("floor");
        // The services outlive the rounds and their counter runs on, so each copy is checked to
        // add exactly one request to the value from before.
        const int free_places = preload_services.free_place_requests;

        preload_services.shift.down = shift;
        source.copy_to(kvn_wptr<kvn_preloadclip>(&dest));
        // Released at once, so that nothing after the copy, including the setup of another round,
        // runs with Shift held.
        preload_services.shift.down = false;

        EXPECT_EQ(dest.get_title(), wxString("Source"));
        EXPECT_EQ(dest.get_media(), source.get_media());
        EXPECT_FLOAT_EQ(static_cast<float>(dest.get_layer_opacity()), shift ? 0.9f : 0.3f);
        EXPECT_EQ(dest.get_track_placement(), shift ? 0 : 2);
        EXPECT_EQ(dest.get_layer_placement(), shift ? 0 : 3);
        EXPECT_EQ(dest.get_keystone_target_name(), wxString(shift ? "floor" : "wall"));
        EXPECT_EQ(preload_services.free_place_requests, free_places + 1);
    }
}

TEST_F(preloadedit_test, clear_resets_title_layer_settings_and_choices_but_keeps_the_media) {
    kvn_preloadclip& p = preload(0, movie("kept"));
    // Read before anything is changed, so the test compares with the real default instead of
    // repeating its value.
    const float default_opacity = static_cast<float>(p.get_layer_opacity());
    p.set_title("Custom");
    p.own_layer_settings().Opacity.setValue(0.1f);
    p.set_track_placement(1);
    p.set_layer_placement(2);
    p.clear();
    EXPECT_EQ(p.get_title(), wxString(""));
    EXPECT_FLOAT_EQ(static_cast<float>(p.get_layer_opacity()), default_opacity);
    EXPECT_EQ(p.get_track_placement(), 0);
    EXPECT_EQ(p.get_layer_placement(), 0);
    ASSERT_NE(p.get_media(), nullptr);

    // In fixture mode the own opacity survives and the placement stays.
    use_world(2, 4, true);
    // Place 5 with 4 layers per track is one full track and one layer further, so counted from 1
    // it belongs to track 2, layer 2. Switching worlds has destroyed the preloads made before, so
    // p must not be used from here on.
    kvn_preloadclip& fixture = preload(5, movie());
    fixture.set_layer_opacity(0.4);
    fixture.clear();
    EXPECT_FLOAT_EQ(static_cast<float>(fixture.get_layer_opacity()), 0.4f);
    EXPECT_EQ(fixture.get_track_placement(), 2);
    EXPECT_EQ(fixture.get_layer_placement(), 2);
}

TEST_F(preloadedit_test, the_preview_countdown_lets_go_of_the_media_after_ten_frames) {
    kvn_cached_media* media = movie();
    kvn_preloadclip& p = preload(0, media);
    ASSERT_EQ(media->get_active_user_count(), 1);
    // preview_frames is 10: the calls for frames 1 to 9 answer true and keep the media in use. The
    // tenth answers false and gives it up, which brings the user count from 1 to 0.
    for (int frame = 1; frame < kvn_preloadclip::preview_frames; ++frame) EXPECT_TRUE(p.drop_reference(true)) << frame;
    EXPECT_EQ(media->get_active_user_count(), 1);
    EXPECT_FALSE(p.drop_reference(true));
    EXPECT_EQ(media->get_active_user_count(), 0) << "the tenth frame lets go";
    // Further calls must neither release the media a second time nor count below zero.
    EXPECT_FALSE(p.drop_reference(true));
    EXPECT_EQ(p.get_preview_countdown(), 0);

    // Opening uses the media again; closing starts a new countdown.
    p.open();
    EXPECT_TRUE(p.is_shown());
    EXPECT_EQ(media->get_active_user_count(), 1);
    // Closing does not let go of the media at once; it sets the countdown back to its full ten
    // frames.
    p.close();
    EXPECT_EQ(p.get_preview_countdown(), kvn_preloadclip::preview_frames);
    EXPECT_TRUE(p.drop_reference(false)) << "without counting it only answers";
    EXPECT_EQ(p.get_preview_countdown(), kvn_preloadclip::preview_frames);

    // A new media restarts the countdown.
    for (int frame = 0; frame < kvn_preloadclip::preview_frames; ++frame) p.drop_reference(true);
    p.set_media(movie("next"), true);
    EXPECT_EQ(p.get_preview_countdown(), kvn_preloadclip::preview_frames);
}

TEST_F(preloadedit_test, look_ahead_shrinks_while_closed_and_survives_a_zero_frame_duration) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct look_case {
        double speed;
        double frame_ms;
        bool shown;
        int expected;
    };
    // At speed 5 a shorter frame means looking further ahead: 3 at 40 ms, 11 at 10 ms. Durations
    // of 0, -4 and NaN cannot be divided by sensibly and give the same 3 as 40 ms. A NaN speed
    // ends at -1, like a backward speed of -5.
    const look_case cases[] = {
        {1.0, 40.0, false, 1},  {5.0, 40.0, false, 3},  {-5.0, 40.0, false, -1}, {1.0, 40.0, true, -1},
        {5.0, 10.0, false, 11}, {0.0, 40.0, false, 1},  {5.0, 0.0, false, 3},    {5.0, -4.0, false, 3},
        {5.0, nan, false, 3},   {nan, 40.0, false, -1},
    };
    for (const look_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << ", " << c.frame_ms << " ms, shown " << c.shown);
        EXPECT_EQ(kvn_preloadclip::look_ahead_for(c.speed, c.frame_ms, c.shown), c.expected);
    }
    // A preload whose media reports no frame duration still lists frames.
    kvn_preloadclip& p = preload(0, movie("still", 10, 0.0f, kvn_media_kind::picture_folder));
    EXPECT_EQ(p.prefetch_look_ahead(), 1);
    std::vector<std::int32_t> frames;
    EXPECT_TRUE(p.collect_prefetch_frames(frames, 2));
    EXPECT_FALSE(frames.empty());
}

TEST_F(preloadedit_test, clipdescription_round_trip_and_defensive_reading) {
    kvn_preloadclip& source = preload(0, movie("media/a.mp4"));
    source.set_title("Intro");
    source.set_tags("red,blue");
    source.set_keystone_target_name("wall");
    source.set_track_placement(2);
    source.set_layer_placement(4);
    source.own_layer_settings().Opacity.setValue(0.35f);
    TiXmlElement stored("clipdescription");
    source.store_preload_xml(stored);
    EXPECT_STREQ(stored.Attribute("comment"), "Intro");
    EXPECT_STREQ(stored.Attribute("Tags"), "red,blue");
    EXPECT_STREQ(stored.Attribute("keystone_target_name"), "wall");
    // These two have to stop the test on failure, because the check of the order below reads the
    // first child without testing for null.
    ASSERT_NE(stored.FirstChildElement("Clip"), nullptr);
    ASSERT_NE(stored.FirstChildElement("Layer"), nullptr);
    EXPECT_EQ(std::string(stored.FirstChildElement()->Value()), "Clip") << "Clip before Layer";

    kvn_preloadclip& loaded = preload(1);
    loaded.load_xml(&stored, 4711);
    EXPECT_EQ(loaded.get_title(), wxString("Intro"));
    EXPECT_EQ(loaded.get_tags(), wxString("red,blue"));
    EXPECT_EQ(loaded.get_keystone_target_name(), wxString("wall"));
    EXPECT_EQ(loaded.get_track_placement(), 2);
    EXPECT_EQ(loaded.get_layer_placement(), 4);
    // The tolerance leaves room for rounding while the opacity goes through the XML.
    EXPECT_NEAR(loaded.get_layer_opacity(), 0.35, 1e-3);

    struct bad_case {
        const char* name;
        const char* text;
        int track;
        const char* target;
        const char* tags;
    };
    // Indexes outside the list, 99 and -4, keep the earlier track 1, but "abc" and a missing
    // attribute both give 0. Only the first case names a target; in the others "before" is
    // cleared. The tags stay "old" unless an empty Tags attribute is present.
    const bad_case cases[] = {
        {"track index past the list", "<clipdescription track_placement_index=\"99\" keystone_target_name=\"x\"/>", 1,
         "x", "old"},
        {"negative index", "<clipdescription track_placement_index=\"-4\"/>", 1, "", "old"},
        {"text as index", "<clipdescription track_placement_index=\"abc\" Tags=\"\"/>", 0, "", ""},
        {"no attributes", "<clipdescription/>", 0, "", "old"},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.name);
        TiXmlDocument document;
        document.Parse(c.text);
        ASSERT_FALSE(document.Error());
        kvn_preloadclip& p = preload(2);
        // These values differ from what a new preload holds, so that keeping a value and resetting
        // it can be told apart.
        p.set_track_placement(1);
        p.set_tags("old");
        p.set_keystone_target_name("before");
        p.load_xml(document.RootElement(), 0);
        EXPECT_EQ(p.get_track_placement(), c.track);
        EXPECT_EQ(p.get_keystone_target_name(), wxString(c.target));
        EXPECT_EQ(p.get_tags(), wxString(c.tags));
    }
}

// The preload loads nothing itself here: it passes the patch or the file names on together with
// its own place index, 7, and the faked services record the calls.
TEST_F(preloadedit_test, patches_and_dropped_files_go_to_the_bank_at_this_place) {
    kvn_preloadclip& p = preload(7);
    TiXmlElement patch("KovantaPatch_V2_0");
    EXPECT_TRUE(p.import_patch_here(patch));
    ASSERT_EQ(preload_services.imported.size(), 1u);
    EXPECT_EQ(preload_services.imported[0].second, 7u);
    EXPECT_TRUE(p.drop_files({"a.mp4", "b.mp4"}));
    ASSERT_EQ(preload_services.opened.size(), 1u);
    // Both names have to arrive in a single request, since the bank spreads several files over
    // places from one start.
    EXPECT_EQ(preload_services.opened[0].first.size(), 2u);
    EXPECT_EQ(preload_services.opened[0].second, 7u);
}

}  // namespace
