// Capturing the running tracks into new patches: a new patch takes its name
// (numbers protected) and the captured tracks; a replacing one takes the
// old patch's settings and place; the modifier keys choose the track count.
#include "support/kvn_fake_shift_key.h"
#include "support/kvn_scoped_install.h"
#include "widgets/events/kvn_modifier_keys.h"

#include "preload/kvn_patchset_fixture.h"

namespace kvn_patchset_test {
namespace {

class set_create_test : public patchset_test {
protected:
    // Counts the "Track" elements directly below the patch's XML. The copy is held in a local
    // pointer because the loop walks through its nodes.
    static int stored_tracks(const kvn_patch& patch) {
        int n = 0;
        const std::unique_ptr<TiXmlElement> element = patch.get_xml_copy();
        for (const TiXmlElement* t = element->FirstChildElement("Track"); t; t = t->NextSiblingElement("Track")) ++n;
        return n;
    }
};

TEST_F(set_create_test, a_new_patch_holds_the_captured_tracks_under_its_name) {
    // Gives the first track a clip, so that there is something running to capture.
    track(0).place_clip(make_clip(), 0);
    const std::size_t depth = set().undo_depth();
    set().create_new(2, "3");
    ASSERT_EQ(set().patch_count(), 1);
    const kvn_patch& made = *set().patch_at(0);
    // The name "3" is all digits and gets a "#" in front, which marks it as a title that
    // renumbering leaves alone.
    EXPECT_EQ(made.get_title(), "#3");
    EXPECT_EQ(set().get_template_name(), "#3");
    // The first argument of create_new() is the number of tracks, here two.
    EXPECT_EQ(stored_tracks(made), 2);
    EXPECT_FALSE(made.get_force_fade_mode()) << "a capture of tracks clears the force flag";
    EXPECT_EQ(set().undo_depth(), depth + 1);
    set().create_new(1, "");
    EXPECT_EQ(set().patch_count(), 1) << "an empty name makes nothing";
}

TEST_F(set_create_test, a_replacing_patch_takes_the_old_settings_and_place) {
    for (const char* title : {"A", "B", "C", "D", "E"}) add_movie_patch(title, "a.mp4", 1);
    // This reference is read again after the replacement, which works because the old patch lives
    // on until the next frame.
    kvn_patch& old = *set().patch_at(1);
    old.set_fade_mode("Wipe");
    old.set_fade_in_time(1250);
    old.set_sequel(true);
    old.set_load_index(6);
    const std::size_t depth = set().undo_depth();
    set().create_replacing(1, 2);
    // create_replacing() takes the track count and then a position counted from 1, so position 2
    // is the patch at index 1.
    ASSERT_EQ(set().patch_count(), 5);
    kvn_patch& made = *set().patch_at(1);
    EXPECT_NE(&made, &old);
    EXPECT_EQ(titles(), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
    EXPECT_EQ(made.get_fade_mode(), "Wipe");
    EXPECT_EQ(made.get_fade_in_time(), 1250);
    EXPECT_TRUE(made.is_sequel());
    EXPECT_EQ(made.get_load_index(), 6);
    EXPECT_EQ(stored_tracks(made), 1);
    EXPECT_EQ(set().current_patch(), &made);
    // Replacing adds two undo steps, where a new patch adds one.
    EXPECT_EQ(set().undo_depth(), depth + 2);
    // A weak reference, which can be asked after the deletion whether the patch is gone; old
    // itself may not be used by then.
    const kvn_wptr<kvn_widget> old_ref(static_cast<kvn_widget*>(&old));
    next_frame();
    EXPECT_FALSE(old_ref) << "the old patch goes at the next frame";
    set().create_replacing(1, 9);
    EXPECT_EQ(set().patch_count(), 5) << "no patch at that position";
}

TEST_F(set_create_test, the_modifier_keys_choose_the_track_count) {
    kvn_fake_shift_key shift_key;
    // Declared after the fake it installs, so it is taken out again before the fake is destroyed.
    const kvn_scoped_install<kvn_shift_key_reader> installed(shift_key);
    set().request_create();
    EXPECT_EQ(set().requested_track_count(), 1);
    // Without the key a request captures one track; with Shift held it captures two.
    shift_key.down = true;
    set().request_create();
    EXPECT_TRUE(set().has_create_request());
    EXPECT_EQ(set().requested_track_count(), 2);
}

}  // namespace
}  // namespace kvn_patchset_test
