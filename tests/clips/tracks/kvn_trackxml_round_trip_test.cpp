// Tracks written in both forms, read back and written again give the same
// text (ids renamed), under any decimal sign; the hand-written patch in
// tests/fixtures loads onto the tracks and is written back as it was; a
// route a track wrote with its widget form comes back with it.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "clips/tracks/kvn_trackxml_fixture.h"
#include "widgets/kvn_fake_route.h"

namespace kvn_trackxml_test {
namespace {

// Loads tracks from XML text, has them written out again and compares the two, for the form stored
// in a patch and for the widgets' own form. A patch goes in through play_text and comes out
// through stored_patch; a widget form goes in through load_xml and comes out through
// stored_widget_forms. The fixture class strings both into one text, patch first, and round_trip
// cuts that text at the first "<Tracks>" to feed the halves back. Texts are compared after
// renamed_ids, so a changed id alone is no difference.
std::string fixture_text(const char* name) {
    const char* fixtures = std::getenv("KVN_TEST_FIXTURES");
    EXPECT_NE(fixtures, nullptr);
    std::ifstream in(fs::path(fixtures ? fixtures : "") / name);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_FALSE(text.str().empty()) << name;
    return text.str();
}

class trackxml_round_trip_test : public trackxml_test {
protected:
    // A fatal failure in the base SetUp only returns from that function, so it is asked for here
    // before the project folder is used. The media files have to exist before a patch is played: a
    // later test expects the first clip to have opened intro.mp4.
    void SetUp() override {
        trackxml_test::SetUp();
        if (HasFatalFailure()) return;
        touch(project / "media" / "intro.mp4");
        touch(project / "media" / "stereo loop.mp4");
    }

    // The patch fixture's tracks and a widget form for each, played and
    // written as one text.
    std::string played_and_written(const std::string& patch, const std::string& widget_forms) {
        // The patch is played first and the widget forms are loaded over it, so where both set a
        // value the widget form has the last word.
        play_text(patch);
        TiXmlDocument forms;
        forms.Parse(widget_forms.c_str());
        EXPECT_FALSE(forms.Error());
        unsigned t = 0;
        // Takes the first two Track elements in document order, the first for track 0 and the next
        // for track 1; further ones are ignored.
        for (const TiXmlElement* e = forms.RootElement()->FirstChildElement("Track"); e && t < 2;
             e = e->NextSiblingElement("Track"))
            track(t++).load_xml(e, 5);
        // Past the layers' default fade-ins.
        run_for(1000);
        // The order counts: round_trip takes what stands before "<Tracks>" as the patch and the
        // rest as the widget forms.
        return stored_patch() + stored_widget_forms();
    }

    // Load, save, load, save: the second save repeats the first, and both
    // pass xmllint. Answers the first save, ids renamed.
    std::string round_trip() {
        const std::string first = played_and_written(fixture_text("clipxml/two_tracks_patch.xml"),
                                                     fixture_text("trackxml/widget_form_tracks.xml"));
        // The first match is the cut, which holds as long as the patch half has no "<Tracks>"
        // element of its own.
        const std::string::size_type split = first.find("<Tracks>");
        EXPECT_NE(split, std::string::npos);
        // Onto fresh tracks.
        manager.reset();
        // With the old manager gone, the second text can hold nothing left over from the first
        // load; every value in it has to come from the saved text.
        make_manager();
        const std::string second = played_and_written(first.substr(0, split), first.substr(split));
        EXPECT_EQ(renamed_ids(first), renamed_ids(second));
        const fs::path file = home.root() / "saved.xml";
        // An XML document has one root element, so the two halves are checked one after the other,
        // in the same file, and not as one text.
        kvn_test::write_file(file, first.substr(0, split));
        EXPECT_TRUE(xmllint_accepts(file)) << first;
        kvn_test::write_file(file, first.substr(split));
        EXPECT_TRUE(xmllint_accepts(file)) << first;
        return renamed_ids(first);
    }
};

TEST_F(trackxml_round_trip_test, both_forms_write_the_same_text_after_reading_it_back) {
    const std::string written = round_trip();
    // Two equal saves would also come out if both had dropped the mode, so its presence is checked
    // on its own.
    EXPECT_NE(written.find("<Track fade_mode=\"Wipe\">"), std::string::npos);
    EXPECT_FALSE(logged("LS002"));
    EXPECT_FALSE(logged("ME009"));
}

TEST_F(trackxml_round_trip_test, a_decimal_comma_locale_writes_the_same_bytes) {
    const auto& german = kvn_test::german_locale::get();
    if (!german.ok()) GTEST_SKIP() << "no German locale: " << german.problem();
    // The plain text has to be made before the German numbers come into force, as they then stay
    // so to the end of the test.
    const std::string plain = round_trip();
    const kvn_test::german_numbers_in_force comma(german.folder());
    // If the decimal sign had not changed, the comparison below would pass without testing
    // anything.
    ASSERT_TRUE(comma.ok()) << "printf still writes a decimal point";
    // This round trip both writes and reads under the comma. A number written as "0,25", or a
    // "0.25" read only up to its point as 0, makes the texts differ.
    EXPECT_EQ(plain, round_trip());
}

TEST_F(trackxml_round_trip_test, the_hand_written_patch_loads_onto_the_tracks_and_writes_back_its_bytes) {
    // No fade-in: the layers keep the stored opacities at once.
    (*cfg)->set(kvn_settings::windows_misc_layer_default_fadein, 0);
    const std::string text = fixture_text("clipxml/two_tracks_patch.xml");
    remembering_patch& patch = play_text(text);

    // The first stored track lands on the active track, the next on the
    // track before it.
    const unsigned first = 0;
    const unsigned second = 1;
    ASSERT_EQ(manager->get_active_track().target(), &track(first));
    EXPECT_EQ(track(first).get_wipe_name(), "Fade");
    EXPECT_EQ(track(second).get_wipe_name(), "Wipe");
    // Two tracks with two layers each give four layer entries. The second track shows one clip on
    // both layers, so the clips are 2 + 1 = 3.
    EXPECT_EQ(patch.clips.size(), 3u) << "the second track's clip is stored twice under one id";
    EXPECT_EQ(patch.layers.size(), 4u);
    const std::vector<kvn_clip*> shown = clips_on(first);
    ASSERT_NE(shown[0], nullptr);
    ASSERT_NE(shown[0]->get_media(), nullptr);
    EXPECT_EQ(shown[0]->get_media()->get_filename().GetFullName(), "intro.mp4");
    EXPECT_FLOAT_EQ(shown[0]->key_in_slider().get_value(), 0.25f);
    ASSERT_NE(shown[1], nullptr);
    // This clip's media was not opened, yet its name is kept, and the comparison of the written
    // text below needs it.
    EXPECT_EQ(shown[1]->get_unloaded_media_name(), "NDI: Stage Left");
    EXPECT_EQ(clips_on(second)[0], clips_on(second)[1]);
    const kvn_layer& pixelwise = *track(second).get_layer(0);
    EXPECT_EQ(pixelwise.get_pixel_placement(), (std::array<int, 4>{-20, 15, 320, 180}));
    EXPECT_TRUE(pixelwise.is_chained());
    EXPECT_FLOAT_EQ(track(first).get_layer(1)->Opacity.get_value(), 1.0f);
    EXPECT_FLOAT_EQ(track(second).get_layer(1)->Opacity.get_value(), 0.25f);

    const std::string written = stored_patch();
    EXPECT_EQ(renamed_ids(written), renamed_ids(text));
    const fs::path file = home.root() / "written.xml";
    kvn_test::write_file(file, written);
    EXPECT_TRUE(xmllint_accepts(file));
    // Attribute order and six-digit clip ids, as xmllint reads them.
    const std::string xpath = "xmllint --xpath 'string(//Track[2]/Layer[1]/@clipid)' '" + file.string() + "'";
    // The comparison above renamed the ids, so the form of a real id is looked at here, in the
    // file just written.
    FILE* pipe = ::popen(xpath.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char id[32] = {};
    // One byte less than the buffer is read, so the zeroed array keeps its end mark for the
    // message below. The pattern allows white space after the digits because xmllint ends its
    // output with a line break.
    const std::size_t got = std::fread(id, 1, sizeof id - 1, pipe);
    ::pclose(pipe);
    EXPECT_TRUE(std::regex_match(std::string(id, got), std::regex(R"(\d{6}\s*)"))) << id;
}

TEST_F(trackxml_round_trip_test, the_hand_written_widget_forms_restore_every_value_and_write_back_their_bytes) {
    const std::string text = fixture_text("trackxml/widget_form_tracks.xml");
    TiXmlDocument document;
    document.Parse(text.c_str());
    ASSERT_FALSE(document.Error());
    const TiXmlElement* stored = document.RootElement()->FirstChildElement("Track");
    for (unsigned t = 0; stored; stored = stored->NextSiblingElement("Track")) track(t++).load_xml(stored, 7);

    EXPECT_EQ(track(0).get_wipe_name(), "Wipe");
    EXPECT_FLOAT_EQ(track(0).get_value(), 0.25f);
    EXPECT_TRUE(track(0).is_crossfade_on());
    EXPECT_EQ(track(1).get_wipe_name(), "Fade");
    EXPECT_FLOAT_EQ(track(1).get_value(), 0.75f);
    EXPECT_TRUE(track(1).is_crossfade_on());
    const auto& pair = manager->get_crossfade_pair();
    // Both tracks were stored with crossfade on; the pair has to hold them in track order, not
    // merely contain them.
    EXPECT_EQ(std::vector<kvn_track*>(pair.begin(), pair.end()), (std::vector<kvn_track*>{&track(0), &track(1)}));
    EXPECT_FLOAT_EQ(track(0).Mode.get_bbox().x2, 10.0f) << "the combo keeps its place";

    EXPECT_EQ(renamed_ids(stored_widget_forms()), renamed_ids(text));
}

TEST_F(trackxml_round_trip_test, a_route_the_widget_form_holds_joins_the_tracks_again) {
    // Has to be there before the tracks are loaded: the cast to fake_route further down holds only
    // for routes this maker made.
    const kvn_test::fake_route_maker routes;
    TiXmlDocument document;
    document.Parse(
        "<Tracks><Track Value=\"0.5\"><InnerWidget id=\"000300\">"
        "<Route Function=\"1.0 - x\" from_id=\"000300\" to_id=\"000310\" /></InnerWidget></Track>"
        "<Track Value=\"0.5\"><InnerWidget id=\"000310\" /></Track></Tracks>");
    ASSERT_FALSE(document.Error());
    const TiXmlElement* stored = document.RootElement()->FirstChildElement("Track");
    // The route in the first Track points to id 000310, which belongs to the second. No loaded
    // widget answers to that id while track 0 is read, so the join is checked after both loads.
    for (unsigned t = 0; stored; stored = stored->NextSiblingElement("Track")) track(t++).load_xml(stored, 7);

    ASSERT_EQ(track(0).route_state(), kvn_widget::routes_outgoing_only);
    const auto outgoing = track(0).get_outgoing_routes();
    ASSERT_EQ(outgoing.size(), 1u);
    EXPECT_EQ(outgoing[0]->get_route_target().target(), static_cast<kvn_widget*>(&track(1)));
    EXPECT_EQ(static_cast<const kvn_test::fake_route&>(*outgoing[0]).expression, "1.0 - x");
    const std::string written = stored_widget_forms();
    // The search text stops before the ids, so the test does not depend on which ids are written.
    EXPECT_NE(written.find("<Route Function=\"1.0 - x\""), std::string::npos) << written;
}

}  // namespace
}  // namespace kvn_trackxml_test
