// A patch written by hand from the element and attribute lists of the
// "Clip" and "Layer" elements (tests/fixtures/clipxml): reading it restores
// every value it lists, and writing the read clips and layers back gives the
// file's text again, ids renamed.
#include <cstdlib>

#include "clips/audio/kvn_clip_audiochannels.h"
#include "clips/kvn_clipxml_fixture.h"

namespace kvn_clipxml_test {
namespace {

// Reads a stored patch in SetUp, one loaded set per "Track" element, so both tests start from the
// same clips and layers. The first test compares the loaded objects with the values the file
// lists. The second has the layers write themselves into a new patch and compares its text with
// the document's. Both depend on the sets standing in the order of the document's tracks.
class clipxml_fixture_file_test : public clipxml_test {
protected:
    void SetUp() override {
        clipxml_test::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for here before its folders are used.
        if (HasFatalFailure()) return;
        // The media have to exist before the tracks are read below: a clip whose file is missing
        // loads without media and keeps only the name.
        touch(project / "media" / "intro.mp4");
        touch(project / "media" / "stereo loop.mp4");
        const char* fixtures = std::getenv("KVN_TEST_FIXTURES");
        ASSERT_NE(fixtures, nullptr);
        fixture = fs::path(fixtures) / "clipxml" / "two_tracks_patch.xml";
        ASSERT_TRUE(document.LoadFile(fixture.string().c_str())) << document.ErrorDesc();
        const TiXmlElement* track = document.RootElement()->FirstChildElement("Track");
        // Each track is read under a load number of its own: 31 for the first, 32 for the second.
        for (std::int32_t number = 31; track; track = track->NextSiblingElement("Track"), ++number)
            tracks.push_back(&load_container(*track, number));
    }

    fs::path fixture;
    TiXmlDocument document;
    // Points at sets that load_container hands out by reference; nothing is owned here.
    std::vector<loaded_set*> tracks;
};

TEST_F(clipxml_fixture_file_test, reading_restores_every_listed_value) {
    ASSERT_EQ(tracks.size(), 2u);
    ASSERT_EQ(tracks[0]->clips.size(), 2u);
    const kvn_clip& intro = *tracks[0]->clips[0];
    ASSERT_NE(intro.get_media(), nullptr);
    EXPECT_EQ(opener.media.at(wxString::FromUTF8((project / "media" / "intro.mp4").string()))->tag, "intro settings");
    // A loaded clip starts at its key in (0.25 of 100 frames): the stored
    // frame is that one.
    EXPECT_EQ(intro.get_current_frame(), 25.0f);
    // 0.3 has no exact binary form, so it is compared within a few float steps; -2.5 and 1.25 are
    // exact and compared with EXPECT_EQ.
    EXPECT_FLOAT_EQ(intro.get_scale(), 0.3f);
    EXPECT_EQ(intro.get_x(), -2.5f);
    EXPECT_EQ(intro.get_y(), 1.25f);
    EXPECT_FLOAT_EQ(intro.audio_fade_slider().get_scaled_value(), 0.5f);
    EXPECT_TRUE(intro.is_cascading());
    EXPECT_FLOAT_EQ(intro.key_in_slider().get_value(), 0.25f);
    EXPECT_FLOAT_EQ(intro.key_out_slider().get_value(), 0.75f);
    EXPECT_FLOAT_EQ(intro.speed_slider().get_value(), 0.7f);
    EXPECT_FLOAT_EQ(intro.mode_slider().get_value(), 0.4f);
    EXPECT_NEAR(intro.get_oneshot_speed(), 2.0, 1e-5);
    // The position agrees with the frame above: 25 of 100 frames is 0.25.
    EXPECT_FLOAT_EQ(static_cast<float>(intro.get_position()), 0.25f);
    EXPECT_EQ(intro.get_bbox().x1, -5.0f);

    const kvn_clip& live = *tracks[0]->clips[1];
    // The live source was never put on the opener's network, so the clip has no media and keeps
    // the name it was stored under.
    EXPECT_EQ(live.get_media(), nullptr);
    EXPECT_EQ(live.get_unloaded_media_name(), "NDI: Stage Left");
    EXPECT_FALSE(live.is_cascading());

    const kvn_layer& first = *tracks[0]->track.layers.at(0);
    // Compares addresses: the layer has to show this very clip, not an equal one.
    EXPECT_EQ(first.get_clip().target(), &intro);
    EXPECT_EQ(first.position_in_stack, 0);
    EXPECT_FALSE(first.is_chained());
    EXPECT_EQ(first.get_scale_mode(), 1);
    EXPECT_EQ(first.get_repeat_mode(), 2);
    EXPECT_EQ(first.get_pixel_placement(), (std::array<int, 4>{0, 0, 640, 360}));
    // The six values all differ, so two sliders swapped while reading would show up.
    const std::pair<const kvn_slider_ext*, float> sliders[] = {
        {&first.Opacity, 0.75f},   {&first.Scale, 0.25f},         {&first.ScaleXY, 0.625f},
        {&first.Rotation, 0.125f}, {&first.TranslationX, 0.375f}, {&first.TranslationY, 0.875f}};
    for (const auto& [slider, value] : sliders) EXPECT_FLOAT_EQ(slider->get_value(), value) << slider->get_name();
    EXPECT_EQ(tracks[0]->track.layers.at(1)->get_clip().target(), &live);
    EXPECT_EQ(tracks[0]->track.layers.at(1)->position_in_stack, 1);

    ASSERT_EQ(tracks[1]->clips.size(), 1u);
    const kvn_clip& shared = *tracks[1]->clips[0];
    // One clip object carries both layers of this track, hence one clip but a layer count of 2.
    EXPECT_EQ(shared.get_layer_count(), 2);
    ASSERT_NE(shared.get_audio_channels(), nullptr);
    EXPECT_EQ(shared.get_audio_channels()->get_routing(), (std::vector<int>{1, 0}));
    EXPECT_EQ(shared.get_effect_names(), (std::vector<wxString>{"Blur", "Glow"}));
    // The key needs a non-const widget pointer, which the const reference "shared" cannot give, so
    // it is taken from the set again.
    const std::pair<kvn_widget*, wxString> glow{tracks[1]->clips[0].get(), "Glow"};
    EXPECT_EQ(effects.parameters[glow], (std::vector<std::string>{"1", "0.5"}));
    const kvn_layer& pixelwise = *tracks[1]->track.layers.at(0);
    EXPECT_TRUE(pixelwise.is_chained());
    EXPECT_TRUE(tracks[1]->track.layers.at(1)->is_chained());
    EXPECT_EQ(pixelwise.get_scale_mode(), 3);
    EXPECT_EQ(pixelwise.get_repeat_mode(), 3);
    EXPECT_EQ(pixelwise.get_pixel_placement(), (std::array<int, 4>{-20, 15, 320, 180}));
    EXPECT_GE(tracks[1]->track.relinks, 2);
}

TEST_F(clipxml_fixture_file_test, writing_back_returns_the_file_with_ids_renamed) {
    TiXmlElement patch("KovantaPatch_V2_0");
    // Moves on in step with the loaded sets, because fade_mode is copied from the stored track:
    // only the layers are asked to write themselves.
    const TiXmlElement* stored = document.RootElement()->FirstChildElement("Track");
    for (const loaded_set* loaded : tracks) {
        TiXmlElement track("Track");
        track.SetAttribute("fade_mode", stored->Attribute("fade_mode"));
        for (kvn_layer* layer : loaded->layers()) layer->store_xml(&track);
        // InsertEndChild adds a copy, so the track has to be complete by now.
        patch.InsertEndChild(track);
        stored = stored->NextSiblingElement("Track");
    }
    const std::string written = print_xml(patch);
    EXPECT_EQ(renamed_ids(written), renamed_ids(print_xml(*document.RootElement())));
    const fs::path file = home.root() / "written.xml";
    kvn_test::write_file(file, written);
    EXPECT_TRUE(xmllint_accepts(file));
    // Every clipid is six digits naming a clip written before it.
    std::set<std::string> clip_ids;
    for (const TiXmlElement* track = patch.FirstChildElement(); track; track = track->NextSiblingElement()) {
        // Elements are visited in document order and clip_ids is kept across tracks, so a layer
        // may name a clip of its own or an earlier track, but not a later one.
        for (const TiXmlElement* e = track->FirstChildElement(); e; e = e->NextSiblingElement()) {
            if (std::string(e->Value()) == "Clip")
                clip_ids.insert(e->FirstChildElement("InnerWidget")->Attribute("id"));
            if (std::string(e->Value()) != "Layer") continue;
            const std::string id = e->Attribute("clipid");
            EXPECT_TRUE(std::regex_match(id, std::regex(R"(\d{6})"))) << id;
            EXPECT_TRUE(clip_ids.contains(id)) << id;
        }
    }
}

}  // namespace
}  // namespace kvn_clipxml_test
