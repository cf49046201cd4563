// Clips and layers written, read back and written again give the same
// text (ids renamed), whatever the runtime locale's decimal sign; every
// written text is well-formed XML.
#include "clips/kvn_clipxml_fixture.h"

namespace kvn_clipxml_test {
namespace {

// Runs a table of "Track" bodies through load, save, load, save and compares the two saved texts.
// The text that round_trip answers has its ids renamed, so further tests can compare it across
// locales or search it for stored paths. The last two tests load a single case and advance the
// time to see when a clip without media asks for it again. Several tests pick cases by their
// index, so the order of the table matters.
struct round_trip_case {
    const char* name;
    // The children of a "Track" element; "{OUT}" stands for a folder outside
    // the project.
    std::string body;
};

// Takes the numbers as text, so the element holds exactly the digits given and no number
// formatting, which could follow the locale, is involved.
std::string clip_sliders(const char* begin, const char* end, const char* pos, const char* speed, const char* mode) {
    return std::string("<slider_begin><Slider value=\"") + begin + "\"/></slider_begin><slider_end><Slider value=\"" +
           end + "\"/></slider_end><slider_pos><Slider value=\"" + pos +
           "\"/></slider_pos><slider_speed><Slider value=\"" + speed +
           "\"/></slider_speed><slider_mode><Slider value=\"" + mode + "\"/></slider_mode>";
}

std::string layer_sliders(const char* opacity, const char* rotation, const char* x) {
    return std::string("<slider_opacity><Slider value=\"") + opacity + "\"/></slider_opacity><slider_scale><Slider " +
           "value=\"0.3\"/></slider_scale><slider_scaleratio><Slider value=\"0.6\"/></slider_scaleratio>" +
           "<slider_rotation><Slider value=\"" + rotation +
           "\"/></slider_rotation><slider_translationX><Slider value=\"" + x +
           "\"/></slider_translationX><slider_translationY><Slider value=\"0.25\"/></slider_translationY>";
}

// Built on the first call and shared afterwards. Tests below use indices 1 (below the project), 2
// (outside), 3 (live source) and 4 (missing file and drive name), so a new case belongs at the
// end.
const std::vector<round_trip_case>& round_trip_cases() {
    static const std::vector<round_trip_case> cases = {
        {"no media", "<Clip currentFrame=\"3\" scale=\"0.3\" transX=\"-1.5\" transY=\"2\">" +
                         clip_sliders("0", "1", "0", "0.6", "0.2") +
                         "<InnerWidget id=\"000101\"/></Clip><Layer clipid=\"000101\" positioninstack=\"0\"/>"},
        {"movie below the project, aspect and X repeat",
         "<Clip movie=\"media/a.mp4\" currentFrame=\"12.5\"><media tag=\"below\"/>" +
             clip_sliders("0.1", "0.9", "0.5", "0.7", "0.4") +
             "<InnerWidget id=\"000102\"/></Clip><Layer clipid=\"000102\" positioninstack=\"1\" "
             "enumerate_scalemode=\"1\" "
             "enumerate_repeatmode=\"1\">" +
             layer_sliders("0.75", "0.125", "0.625") + "</Layer>"},
        {"movie outside the project, 1:1 and Y repeat",
         "<Clip movie=\"{OUT}/b.mp4\"><media tag=\"outside\"/><InnerWidget id=\"000103\"/></Clip>"
         "<Layer clipid=\"000103\" positioninstack=\"2\" enumerate_scalemode=\"2\" enumerate_repeatmode=\"2\"/>"},
        {"live source not on the network yet",
         "<Clip movie=\"NDI: Studio (Cam 1)\"><media tag=\"live\"/><InnerWidget id=\"000104\"/></Clip>"
         "<Layer clipid=\"000104\" positioninstack=\"0\"/>"},
        {"missing file and a drive name kept as stored",
         "<Clip movie=\"media/gone.mp4\"><InnerWidget id=\"000105\"/></Clip><Layer clipid=\"000105\" "
         "positioninstack=\"0\"/>"
         "<Clip movie=\"C:\\shows\\intro.mp4\"><media tag=\"c\"/><InnerWidget id=\"000106\"/></Clip>"
         "<Layer clipid=\"000106\" positioninstack=\"1\"/>"},
        {"non-ASCII name with ampersand and quotes, pixelwise placement, XY repeat",
         "<Clip movie=\"media/B\xC3\xBChne &amp; &quot;Licht&quot; 'x'.mp4\"><InnerWidget id=\"000107\"/></Clip>"
         "<Layer clipid=\"000107\" positioninstack=\"0\" enumerate_scalemode=\"3\" enumerate_repeatmode=\"3\" "
         "media_posx=\"-20\" media_posy=\"15\" media_sizex=\"320\" media_sizey=\"180\"/>"},
        {"one clip on two chained layers",
         "<Clip movie=\"media/a.mp4\"><InnerWidget id=\"000108\"/></Clip>"
         "<Layer clipid=\"000108\" positioninstack=\"0\" transformsetmember=\"1\">" +
             layer_sliders("1", "0.5", "0.5") +
             "</Layer><Clip movie=\"media/a.mp4\"><InnerWidget id=\"000108\"/></Clip>"
             "<Layer clipid=\"000108\" positioninstack=\"1\" transformsetmember=\"1\">" +
             layer_sliders("0.5", "0.75", "0.25") + "</Layer>"},
        {"effects with parameters",
         "<Clip movie=\"media/a.mp4\"><fxbatch><fx name=\"Blur\"><Param value=\"0.25\"/></fx><fx name=\"Glow\">"
         "<Param value=\"1\"/><Param value=\"0.5\"/></fx></fxbatch><InnerWidget id=\"000109\"/></Clip>"
         "<Layer clipid=\"000109\" positioninstack=\"0\"/>"},
        {"audio routing, volume and cascading",
         "<Clip movie=\"media/stereo.mp4\" clip_audio_fade=\"1.5\" audio_channel_routing=\"1,0\" "
         "use_cascading_fade=\"0\">"
         "<InnerWidget id=\"000110\"/></Clip><Layer clipid=\"000110\" positioninstack=\"0\"/>"},
    };
    return cases;
}

class clipxml_round_trip_test : public clipxml_test {
protected:
    void SetUp() override {
        clipxml_test::SetUp();
        if (HasFatalFailure()) return;
        outside = home.root() / "outside";
        // The third name is what the escaped attribute of the non-ASCII case reads as once &amp;
        // and &quot; are resolved. media/gone.mp4 is left out on purpose, since its case needs a
        // missing file.
        for (const char* file : {"media/a.mp4", "media/stereo.mp4", "media/B\xC3\xBChne & \"Licht\" 'x'.mp4"})
            touch(project / fs::path(wxString::FromUTF8(file).ToStdString(wxConvUTF8)));
        touch(outside / "b.mp4");
    }

    // Puts the outside folder in place of each "{OUT}", whose length is the 5 in the replace call,
    // and wraps the result in one "Track" root. The search starts again from the front every time,
    // so the folder's own path must not contain "{OUT}".
    std::string body_of(const round_trip_case& c) const {
        std::string body = c.body;
        for (std::size_t at = body.find("{OUT}"); at != std::string::npos; at = body.find("{OUT}"))
            body.replace(at, 5, outside.string());
        return "<Track>" + body + "</Track>";
    }

    // Load, save, load, save: the second save repeats the first. Answers the
    // first save with its ids renamed.
    std::string round_trip(const round_trip_case& c, std::int32_t load_number) {
        // Adds the case name to any failure reported until this function returns.
        SCOPED_TRACE(c.name);
        // A round trip uses two load numbers, this one and the next, so callers have to step by 2.
        loaded_set& first = load_text(body_of(c), load_number);
        const std::string saved = store_layers(first.layers());
        loaded_set& second = load_text(saved, load_number + 1);
        const std::string saved_again = store_layers(second.layers());
        // The two saves may number their clips differently, so only the texts with renamed ids can
        // be compared.
        EXPECT_EQ(renamed_ids(saved), renamed_ids(saved_again));
        const fs::path file = home.root() / "saved.xml";
        // The file gets the text as saved, with its real ids, so xmllint judges what a save really
        // writes.
        kvn_test::write_file(file, saved);
        EXPECT_TRUE(xmllint_accepts(file)) << saved;
        return renamed_ids(saved);
    }

    fs::path outside;
};

TEST_F(clipxml_round_trip_test, every_case_writes_the_same_text_after_reading_it_back) {
    std::int32_t load_number = 10;
    // The number is raised before use: the first case loads as 12 and 13, the second as 14 and 15,
    // and the ninth as 28 and 29.
    for (const round_trip_case& c : round_trip_cases()) round_trip(c, load_number += 2);
    EXPECT_FALSE(logged("ME009"));
}

// Collects each case's text under the normal number format first, then repeats the cases with the
// decimal comma in force and expects equal bytes. The load numbers run on through both passes,
// from 102 to 119 and then from 120 to 137, so none is used twice.
TEST_F(clipxml_round_trip_test, a_decimal_comma_locale_writes_the_same_bytes) {
    const auto& german = kvn_test::german_locale::get();
    if (!german.ok()) GTEST_SKIP() << "no German locale: " << german.problem();
    std::vector<std::string> plain;
    std::int32_t load_number = 100;
    for (const round_trip_case& c : round_trip_cases()) plain.push_back(round_trip(c, load_number += 2));
    // Has to be a named object created after the first pass: the comma stays in force for as long
    // as it lives, here to the end of the test.
    const kvn_test::german_numbers_in_force comma(german.folder());
    // Without this check a locale that did not take effect would let the second pass succeed
    // without testing anything.
    ASSERT_TRUE(comma.ok()) << "printf still writes a decimal point";
    for (std::size_t i = 0; i < plain.size(); ++i) {
        EXPECT_EQ(plain[i], round_trip(round_trip_cases()[i], load_number += 2)) << round_trip_cases()[i].name;
    }
}

TEST_F(clipxml_round_trip_test, paths_are_stored_relative_below_the_project_and_kept_as_stored_otherwise) {
    // The load numbers are written out because the order in which the operands of + are evaluated
    // is not fixed; each call takes two, such as 300 and 301.
    const std::string saved_texts = round_trip(round_trip_cases()[1], 300) + round_trip(round_trip_cases()[2], 302) +
                                    round_trip(round_trip_cases()[4], 304) + round_trip(round_trip_cases()[3], 306);
    EXPECT_NE(saved_texts.find("movie=\"media/a.mp4\""), std::string::npos);
    EXPECT_NE(saved_texts.find("movie=\"" + (outside / "b.mp4").string() + "\""), std::string::npos);
    EXPECT_NE(saved_texts.find("movie=\"media/gone.mp4\""), std::string::npos);
    // The doubled backslashes are C++ escapes; the saved text has single ones, not turned into
    // slashes.
    EXPECT_NE(saved_texts.find("movie=\"C:\\shows\\intro.mp4\""), std::string::npos);
    // The settings of a clip whose media never opened are written back too. The space before "/>"
    // comes from the printer; the case's own text has none.
    EXPECT_NE(saved_texts.find("<media tag=\"c\" />"), std::string::npos);
    EXPECT_NE(saved_texts.find("movie=\"NDI: Studio (Cam 1)\""), std::string::npos);
    EXPECT_NE(saved_texts.find("<media tag=\"live\" />"), std::string::npos);
}

TEST_F(clipxml_round_trip_test, a_live_source_waits_and_then_takes_its_settings) {
    loaded_set& loaded = load_text(body_of(round_trip_cases()[3]), 400);
    kvn_clip& clip = *loaded.clips.at(0);
    EXPECT_EQ(clip.get_media(), nullptr);
    EXPECT_EQ(clip.get_unloaded_media_name(), "NDI: Studio (Cam 1)");
    // The source is still absent, so this step must leave the clip without media.
    advance(16);
    EXPECT_EQ(clip.get_media(), nullptr);
    // From here on the opener can find the source, and a single further step has to be enough for
    // the clip to open it.
    opener.on_network.insert("NDI: Studio (Cam 1)");
    advance(16);
    ASSERT_NE(clip.get_media(), nullptr);
    // The tag was read at load time, when there was no media to take it, so the clip must have
    // kept it until now.
    EXPECT_EQ(opener.media.at("NDI: Studio (Cam 1)")->tag, "live");
    EXPECT_TRUE(clip.get_unloaded_media_name().empty());
}

TEST_F(clipxml_round_trip_test, a_missing_file_is_not_retried_every_frame) {
    loaded_set& loaded = load_text(body_of(round_trip_cases()[4]), 500);
    // Counted after loading, because the load itself may ask the opener; only requests made by the
    // steps below matter.
    const std::size_t asked = opener.asked.size();
    advance(16);
    advance(16);
    EXPECT_EQ(opener.asked.size(), asked);
    // Even once the file exists the clip does not pick it up by itself, unlike a live source, and
    // it keeps the stored name.
    touch(project / "media" / "gone.mp4");
    advance(16);
    EXPECT_EQ(loaded.clips.at(0)->get_media(), nullptr);
    EXPECT_EQ(loaded.clips.at(0)->get_unloaded_media_name(), "media/gone.mp4");
}

}  // namespace
}  // namespace kvn_clipxml_test
