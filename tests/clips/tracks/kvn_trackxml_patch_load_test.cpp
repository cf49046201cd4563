// Playing a track's patch form onto real tracks: damaged and unusual
// elements cost only themselves, layers above the bottom fade in, a patch
// that keeps running leaves the layers that already play its media alone,
// and the widget form touches only the track's own controls.
#include <regex>

#include "widgets/kvn_value_fade.h"

#include "clips/tracks/kvn_trackxml_fixture.h"

namespace kvn_trackxml_test {
namespace {

std::string clip_element(int id, const std::string& movie) {
    // The id is padded with zeros to six digits, 1 becoming 000001, the same form layer_element
    // writes into clipid, so that the two match as text too. The movie goes into the attribute
    // unescaped and must not contain quotes or other characters that XML reserves.
    char stored[16];
    std::snprintf(stored, sizeof stored, "%.6d", id);
    return "<Clip movie=\"" + movie + "\"><slider_pos><Slider value=\"0.5\"/></slider_pos><InnerWidget id=\"" + stored +
           "\"/></Clip>";
}

// slot < -33: no positioninstack.
std::string layer_element(int clip_id, int slot) {
    char stored[16];
    std::snprintf(stored, sizeof stored, "%.6d", clip_id);
    std::string text = "<Layer clipid=\"" + std::string(stored) + "\"";
    // The tests pass -34 to leave the attribute out. A slot outside the track, such as 4 on a
    // track of four, is still written, so that the loader has to deal with it.
    if (slot >= -33) text += " positioninstack=\"" + std::to_string(slot) + "\"";
    return text + "><slider_opacity><Slider value=\"0.8\"/></slider_opacity></Layer>";
}

std::string patch_text(const std::string& track_body) {
    // The mode is stored in lower case on purpose, while the track's own mode is called "Wipe".
    return "<KovantaPatch_V2_0><Track fade_mode=\"wipe\">" + track_body + "</Track></KovantaPatch_V2_0>";
}

class trackxml_patch_load_test : public trackxml_test {
protected:
    void SetUp() override {
        trackxml_test::SetUp();
        if (HasFatalFailure()) return;
        // These are the only media files the tests add to the project, so a patch naming another
        // one, such as media/A.mp4, gets a clip without media where file names are case-sensitive.
        for (const char* name : {"a.mp4", "b.mp4", "c.mp4"}) touch(project / "media" / name);
    }

    // The movies the active track's slots show ("" for an empty slot, "-"
    // for a layer without clip or without media).
    std::vector<std::string> shown_movies() {
        std::vector<std::string> names;
        for (int i = 0; i < track(0).slot_count(); ++i) {
            const kvn_wptr<kvn_layer> layer = track(0).get_layer(static_cast<unsigned>(i));
            const kvn_clip* clip = layer ? layer->get_clip().target() : nullptr;
            if (!layer)
                names.emplace_back("");
            else if (!clip || !clip->get_media())
                names.emplace_back("-");
            else
                names.push_back(clip->get_media()->get_filename().GetName().ToStdString());
        }
        return names;
    }

    static bool fading(const kvn_layer& layer) {
        // The casts are there because Opacity is reached through a const layer. Whether a fade
        // exists is asked first, and get_value_fade is called only if one does.
        return const_cast<kvn_layer&>(layer).Opacity.has_value_fade() &&
               const_cast<kvn_layer&>(layer).Opacity.get_value_fade().is_running();
    }
};

struct bad_track_case {
    const char* name;
    std::string body;
    std::vector<std::string> shown;  // per slot of the 4
    // Counts the clips the Live Editor made for this case alone, not those of the cases before it.
    std::size_t clips_made;
    const char* logged_code;  // nullptr: nothing logged
};

TEST_F(trackxml_patch_load_test, a_bad_element_costs_only_itself) {
    // Clips and layers are counted apart. With a duplicate id the first clip wins, so slots 0 and
    // 2 both show "a" from one clip made. With positions 4 and 1 on a track of slots 0 to 3 both
    // clips are made, but only the second is shown. A layer whose clip id is unknown still takes
    // its slot and reads "-", unlike an empty slot.
    const bad_track_case cases[] = {
        {"duplicate clip ids make one clip",
         clip_element(1, "media/a.mp4") + clip_element(1, "media/b.mp4") + layer_element(1, 0) + layer_element(1, 2),
         {"a", "", "a", ""},
         1,
         nullptr},
        {"layers without positioninstack fill the slots from the bottom",
         clip_element(1, "media/a.mp4") + clip_element(2, "media/b.mp4") + layer_element(2, -34) +
             layer_element(1, -34) + layer_element(2, -34),
         {"b", "a", "b", ""},
         2,
         nullptr},
        {"a slot beyond the track is skipped",
         clip_element(1, "media/a.mp4") + clip_element(2, "media/b.mp4") + layer_element(1, 4) + layer_element(2, 1),
         {"", "b", "", ""},
         2,
         "LS002: Cannot load kvn_layer element. Possibly corrupted file."},
        {"letters for the slot take the first free one",
         clip_element(1, "media/a.mp4") + "<Layer clipid=\"000001\" positioninstack=\"two\"/>",
         {"a", "", "", ""},
         1,
         nullptr},
        {"a layer naming no stored clip shows nothing", layer_element(7, 1), {"", "-", "", ""}, 0, nullptr},
        {"clips without an id count as one id",
         "<Clip movie=\"media/a.mp4\"/><Clip movie=\"media/b.mp4\"/>",
         {"", "", "", ""},
         1,
         nullptr},
        {"an empty track clears the slots", "", {"", "", "", ""}, 0, nullptr},
    };
    for (const bad_track_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Something to replace first.
        track(0).place_clip(make_clip(), 3);
        // The cases share one track, log and editor, so the log is emptied and the number of clips
        // noted before each load.
        log.clear();
        const std::size_t made = editor.made.size();
        play_text(patch_text(c.body));
        EXPECT_EQ(shown_movies(), c.shown);
        EXPECT_EQ(editor.made.size() - made, c.clips_made);
        if (c.logged_code) {
            EXPECT_TRUE(logged(c.logged_code));
        }
        EXPECT_FALSE(logged("track cannot load patch"));
        EXPECT_EQ(track(0).get_wipe_name(), "Wipe") << "the fade mode matches without regard to case";
        for (int i = 0; i < 4; ++i) {
            // Empty slots are passed over; a layer that is there must carry the index of the slot
            // that holds it.
            if (const kvn_layer* layer = track(0).get_layer(static_cast<unsigned>(i)).target()) {
                EXPECT_EQ(layer->position_in_stack, i);
            }
        }
        // Moves the track off "Wipe" again, so that the next case passes only if its own patch
        // sets the mode.
        track(0).set_fade_mode("Fade");
    }
}

TEST_F(trackxml_patch_load_test, without_a_live_editor_the_load_stops_and_is_reported) {
    // Without the relay there is nothing to make the clips of the patch. Played through the
    // manager, this ends as a log entry and slot 2 keeps its layer; called directly on the track
    // below, the load throws.
    relay.reset();
    const kvn_wptr<kvn_layer> before = track(0).place_clip(make_clip(), 2);
    play_text(patch_text(clip_element(1, "media/a.mp4") + layer_element(1, 0)));
    EXPECT_TRUE(logged("track cannot load patch"));
    EXPECT_EQ(track(0).get_layer(2), before) << "what was there stays";
    EXPECT_EQ(track(0).get_layer(0), kvn_wptr<kvn_layer>());
    EXPECT_THROW(track(0).load_patch_xml({}, TiXmlElement("Track"), 0), std::runtime_error);
    // Connects the editor again, as SetUp had left it.
    relay.to = &editor;
}

TEST_F(trackxml_patch_load_test, layers_above_the_bottom_fade_in) {
    const std::string body =
        clip_element(1, "media/a.mp4") + layer_element(1, 0) + layer_element(1, 1) + layer_element(1, 3);
    {
        SCOPED_TRACE("plain load: the configured default fade-in");
        remembering_patch& patch = play_text(patch_text(body));
        // The patch notes layers in the order they are filled, so indices 0, 1 and 2 stand for
        // slots 0, 1 and 3. Only the bottom one has its stored 0.8 at once; the others start at 0.
        ASSERT_EQ(patch.layers.size(), 3u);
        EXPECT_FALSE(fading(*patch.layers[0]));
        EXPECT_FLOAT_EQ(patch.layers[0]->Opacity.get_value(), 0.8f);
        for (int i : {1, 2}) {
            EXPECT_TRUE(fading(*patch.layers[static_cast<std::size_t>(i)])) << i;
            EXPECT_FLOAT_EQ(patch.layers[static_cast<std::size_t>(i)]->Opacity.get_value(), 0.0f) << i;
        }
        // Sixty passes of 10 ms carry the fade past its end, where the opacity has to settle on
        // the stored 0.8 and not on 1.
        run_for(600);
        EXPECT_NEAR(patch.layers[2]->Opacity.get_value(), 0.8f, 1e-4);
    }
    for (const int fade_in_time : {0, 300}) {
        SCOPED_TRACE(fade_in_time);
        // Emptied first, because a patch that keeps running would leave layers already playing
        // a.mp4 in place, and patch.layers would then hold fewer than three.
        track(0).clear_layers();
        remembering_patch& patch = patch_of(patch_text(body));
        patch.keep_running = true;
        patch.fade_in_time = fade_in_time;
        play(patch);
        ASSERT_EQ(patch.layers.size(), 3u);
        EXPECT_FALSE(fading(*patch.layers[0]));
        // For such a patch its own fade_in_time decides: 0 means no fade at all, 300 means one for
        // the layers above the bottom.
        EXPECT_EQ(fading(*patch.layers[1]), fade_in_time > 0);
        EXPECT_EQ(fading(*patch.layers[2]), fade_in_time > 0);
    }
}

TEST_F(trackxml_patch_load_test, keep_running_leaves_the_layers_that_play_the_stored_media) {
    (*cfg)->set(kvn_settings::windows_misc_layer_default_fadein, 0);
    play_text(patch_text(clip_element(1, "media/a.mp4") + clip_element(2, "media/b.mp4") +
                         clip_element(3, "media/c.mp4") + layer_element(1, 0) + layer_element(2, 1) +
                         layer_element(3, 2)));
    run_for(100);
    std::vector<kvn_layer*> before;
    for (unsigned i = 0; i < 3; ++i) before.push_back(track(0).get_layer(i).target());
    // Its position is moved to 0.625 because clip_element stores 0.5: if the second patch loaded
    // this clip again, the position would give it away.
    kvn_clip* playing = before[2]->get_clip().target();
    // As if it had played on from the stored position.
    playing->set_position(0.625);

    // Slot 0: same name in another case; slot 1: another file; slot 2 the
    // same name stored on another machine with '\' folders and another
    // extension.
    remembering_patch& patch = patch_of(patch_text(clip_element(11, "media/A.mp4") + clip_element(12, "media/c.mp4") +
                                                   clip_element(13, "D:\\other\\c.mov") + layer_element(11, 0) +
                                                   layer_element(12, 1) + layer_element(13, 2)));
    patch.keep_running = true;
    const std::size_t made = editor.made.size();
    play(patch);

    EXPECT_EQ(track(0).get_layer(2).target(), before[2]);
    EXPECT_EQ(before[2]->get_clip().target(), playing);
    EXPECT_EQ(playing->get_position(), 0.625) << "nothing reloads the kept clip";
    // Clips 11 and 12 are made, clip 13 is not. Slot 2 is kept because the bare names agree, c and
    // c, whatever the folder or extension; a and A do not agree, and neither do b and c.
    EXPECT_EQ(editor.made.size() - made, 2u) << "the kept layer's clip is not made again";
    EXPECT_EQ(patch.layers.size(), 2u);
    const auto& released = track(0).get_released_layers();
    // The two layers that were replaced move to the track's released layers instead of vanishing
    // at once, and new layers stand in their slots.
    for (unsigned i : {0u, 1u}) {
        EXPECT_NE(std::find(released.begin(), released.end(), kvn_wptr<kvn_layer>(before[i])), released.end()) << i;
        EXPECT_NE(track(0).get_layer(i).target(), nullptr) << i;
    }
    EXPECT_EQ(shown_movies(), (std::vector<std::string>{"-", "c", "c", ""})) << "media/A.mp4 does not exist here";
    EXPECT_EQ(track(0).get_selected_layer_index(), 1) << "the last placed layer is selected";
}

TEST_F(trackxml_patch_load_test, the_widget_form_given_a_patch_form_only_renews_the_crossfade_membership) {
    play_text(patch_text(clip_element(1, "media/a.mp4") + layer_element(1, 0) + layer_element(1, 2)));
    // The toggle alone does not make the track a member of the pair, as the next line checks. That
    // leaves the membership for load_xml to set up.
    track(0).set_crossfade_toggle(true);
    ASSERT_TRUE(manager->get_crossfade_pair().empty());
    const std::vector<kvn_clip*> shown = clips_on(0);
    const float value = track(0).get_value();

    TiXmlDocument document;
    // Played as a patch, this would put b into slot 1; through load_xml the clips, the mode and
    // the value all have to stay.
    document.Parse(patch_text(clip_element(2, "media/b.mp4") + layer_element(2, 1)).c_str());
    track(0).load_xml(document.RootElement()->FirstChildElement("Track"), 9);

    EXPECT_EQ(clips_on(0), shown);
    EXPECT_EQ(track(0).get_wipe_name(), "Wipe");
    EXPECT_EQ(track(0).get_value(), value);
    const auto& pair = manager->get_crossfade_pair();
    EXPECT_EQ(std::vector<kvn_track*>(pair.begin(), pair.end()), std::vector<kvn_track*>{&track(0)});
}

TEST_F(trackxml_patch_load_test, the_widget_form_keeps_the_value_while_the_program_starts) {
    track(0).set_crossfade_toggle(true);
    track(1).set_crossfade_toggle(true);
    // Both tracks are made members, so that a change of one value can be seen to reach the other.
    manager->set_crossfade_member(&track(0), true);
    manager->set_crossfade_member(&track(1), true);
    track(0).setValue(1.0f);
    TiXmlDocument document;
    document.Parse("<Track Value=\"0.25\"><Crossfade><Choice value=\"1\"/></Crossfade></Track>");

    // Puts the program back into its starting phase. The same element is loaded twice: during the
    // start the value stays 1.0, afterwards 0.25 is taken over and the partner goes to 1 - 0.25 =
    // 0.75.
    restart_startup();
    track(0).load_xml(document.RootElement(), 3);
    EXPECT_FLOAT_EQ(track(0).get_value(), 1.0f);
    end_startup();
    track(0).load_xml(document.RootElement(), 4);
    EXPECT_FLOAT_EQ(track(0).get_value(), 0.25f);
    EXPECT_FLOAT_EQ(track(1).get_value(), 0.75f) << "the crossfade partner follows";
}

// A null logged_code leaves the log of that case unchecked.
struct bad_widget_case {
    const char* name;
    std::string text;
    const char* logged_code;
};

TEST_F(trackxml_patch_load_test, a_damaged_widget_form_leaves_the_damaged_controls_as_they_are) {
    const bad_widget_case cases[] = {
        {"nothing stored", "<Track/>", nullptr},
        {"letters for the value", "<Track Value=\"half\"/>", nullptr},
        {"nan for the value", "<Track Value=\"nan\"/>", nullptr},
        {"a value beyond double", "<Track Value=\"1e999\"/>", nullptr},
        {"a slider where the mode belongs",
         "<Track><Layermodes><Slider value=\"1\"/></Layermodes><Crossfade><Slider value=\"1\"/></Crossfade></Track>",
         "LS002: Cannot load kvn_track element. Possibly corrupted file."},
        {"infinity for the toggle", "<Track><Crossfade><Choice value=\"inf\"/></Crossfade></Track>", nullptr},
        {"empty holders", "<Track><Layermodes/><Crossfade/></Track>", nullptr},
    };
    // The controls get values that differ from what the damaged elements hold. No case may change
    // them, so they are set once and still hold for the next case.
    track(0).set_fade_mode("Wipe");
    track(0).setValue(0.5f);
    for (const bad_widget_case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        TiXmlDocument document;
        document.Parse(c.text.c_str());
        // Each text has to parse, since the damage lies in values and in which element stands
        // where, not in the XML syntax. 1e999, for instance, is a well-formed attribute but too
        // large for a double.
        ASSERT_FALSE(document.Error());
        track(0).load_xml(document.RootElement(), 11);
        EXPECT_EQ(track(0).get_wipe_name(), "Wipe");
        EXPECT_FLOAT_EQ(track(0).get_value(), 0.5f);
        EXPECT_FALSE(track(0).is_crossfade_on());
        if (c.logged_code) {
            EXPECT_TRUE(logged(c.logged_code));
        }
    }
}

}  // namespace
}  // namespace kvn_trackxml_test
