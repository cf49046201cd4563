// Damaged and unusual elements: each costs only what it damages, the rest
// loads, and the coded line is logged.
#include <functional>

#include "clips/kvn_clipxml_fixture.h"
#include "support/kvn_test_working_folder.h"
#include "widgets/kvn_widget_test_support.h"

namespace kvn_clipxml_test {
namespace {

// Loads short, partly broken "Track" texts and checks that a damaged attribute or child falls back
// to its default while its neighbours still load. Table tests go through run(), which loads each
// body under a new load number, looks for the expected log line and then hands the loaded clips
// and layers to the case's check. Where a default is not written out, it is taken from fresh_clip
// and fresh_layer, which are never loaded. In the bodies a layer finds its clip by a "clipid"
// equal to the id in the clip's "InnerWidget". The remaining tests load version-dependent,
// single-child and fading elements directly.
struct bad_input_case {
    const char* name;
    std::string body;
    // A line that must be logged ("" for none).
    std::string line;
    // Returns nothing, so a check may use ASSERT macros; a failed one ends that check only, and
    // run() goes on with the next case.
    std::function<void(const loaded_set&)> check;
};

class clipxml_bad_input_test : public clipxml_test {
protected:
    void SetUp() override {
        clipxml_test::SetUp();
        if (HasFatalFailure()) return;
        // The opener answers null for a file that does not exist, so without this no case would
        // get a media.
        touch(project / "media" / "a.mp4");
        fresh_clip = std::make_unique<kvn_clip>(services);
        fresh_layer = std::make_unique<kvn_layer>(layer_services);
    }
    void TearDown() override {
        // Both were made with the services of the base fixture and have to be gone before its
        // TearDown.
        fresh_layer.reset();
        fresh_clip.reset();
        clipxml_test::TearDown();
    }

    void run(const std::vector<bad_input_case>& cases) {
        for (const bad_input_case& c : cases) {
            SCOPED_TRACE(c.name);
            // Cleared for each case, so a line logged by an earlier one cannot satisfy this one.
            log.clear();
            // Earlier sets stay alive until TearDown, and the decimal comma run repeats the same
            // stored ids, so each load gets a number of its own.
            const loaded_set& loaded = load_text("<Track>" + c.body + "</Track>", ++load_number);
            // An empty line means that the log is not looked at, not that it must be empty.
            if (!c.line.empty()) {
                EXPECT_TRUE(logged(c.line)) << c.line;
            }
            c.check(loaded);
        }
    }

    // at() throws when nothing was loaded, which fails the test instead of reading past the end.
    static kvn_clip& only_clip(const loaded_set& loaded) { return *loaded.clips.at(0); }
    static kvn_layer& only_layer(const loaded_set& loaded) { return *loaded.track.layers.at(0); }

    // The table again with a decimal comma in force (skipped without a
    // German locale).
    void run_with_decimal_comma(const std::vector<bad_input_case>& cases) {
        const auto& german = kvn_test::german_locale::get();
        // The skip leaves only this function, so callers run the table with the decimal point
        // first and lose none of those checks.
        if (!german.ok()) GTEST_SKIP() << "no German locale: " << german.problem();
        const kvn_test::german_numbers_in_force comma(german.folder());
        // If the locale had not taken effect, the second run would merely repeat the first and
        // prove nothing.
        ASSERT_TRUE(comma.ok()) << "printf still writes a decimal point";
        SCOPED_TRACE("decimal comma");
        run(cases);
    }

    std::unique_ptr<kvn_clip> fresh_clip;
    std::unique_ptr<kvn_layer> fresh_layer;
    // Counted up before use, so the first load is 701; the tests that pass a number directly use
    // 901, 902 and 950.
    std::int32_t load_number = 700;
};

TEST_F(clipxml_bad_input_test, damaged_numbers_and_controls_cost_only_themselves) {
    // The tag is left open on purpose: a case either adds more attributes or closes it.
    const std::string media = "<Clip movie=\"media/a.mp4\"";
    const std::vector<bad_input_case> cases = {
        {"missing attributes take their defaults",
         media + "><InnerWidget id=\"000201\"/></Clip><Layer clipid=\"000201\"/>", "",
         [&](const loaded_set& loaded) {
             EXPECT_EQ(only_clip(loaded).get_current_frame(), 0.0f);
             ASSERT_NE(only_clip(loaded).get_media(), nullptr);
             const kvn_layer& layer = only_layer(loaded);
             EXPECT_EQ(layer.get_clip().target(), &only_clip(loaded));
             EXPECT_EQ(layer.position_in_stack, -33);
             EXPECT_EQ(layer.get_scale_mode_names()[layer.get_scale_mode()], "Fill");
             EXPECT_EQ(layer.get_repeat_mode(), 0);
             EXPECT_FALSE(layer.is_chained());
             // With no stored placement the layer shows the whole media from the corner, and
             // tagged_media is 640 by 360.
             EXPECT_EQ(layer.get_pixel_placement(), (std::array<int, 4>{0, 0, 640, 360}));
         }},
        {"letters, nan and infinity where numbers belong",
         media +
             " currentFrame=\"nan\" scale=\"abc\" transX=\"inf\" transY=\"1e999\" clip_audio_fade=\"nan\">"
             "<slider_begin><Slider value=\"nan\"/></slider_begin>"
             "<slider_end><Slider value=\"abc\" loval=\"inf\" hival=\"2\"/></slider_end>"
             "<InnerWidget id=\"000202\"/></Clip>"
             "<Layer clipid=\"000202\" positioninstack=\"x\" enumerate_scalemode=\"nan\" transformsetmember=\"inf\" "
             "media_posx=\"nan\" media_sizex=\"1e999\" media_sizey=\"abc\">"
             "<slider_opacity><Slider value=\"nan\"/></slider_opacity></Layer>",
         "",
         [&](const loaded_set& loaded) {
             const kvn_clip& clip = only_clip(loaded);
             EXPECT_EQ(clip.get_current_frame(), 0.0f);
             // "abc", "inf" and the overflowing "1e999" must leave the values of a clip that was
             // never loaded, not 0 or infinity.
             EXPECT_EQ(clip.get_scale(), fresh_clip->get_scale());
             EXPECT_EQ(clip.get_position(), fresh_clip->get_position());
             EXPECT_EQ(clip.get_x(), fresh_clip->get_x());
             EXPECT_EQ(clip.get_y(), fresh_clip->get_y());
             EXPECT_FLOAT_EQ(clip.audio_fade_slider().get_scaled_value(), 1.0f);
             EXPECT_EQ(clip.key_in_slider().get_value(), 0.0f);
             EXPECT_EQ(clip.key_out_slider().get_value(), 1.0f);
             // The stored hival of 2 is a readable number, yet the range ends as 0 to 99, so the
             // stored bounds do not decide it.
             EXPECT_EQ(clip.key_out_slider().get_range(), (std::pair<double, double>{0.0, 99.0}));
             const kvn_layer& layer = only_layer(loaded);
             EXPECT_EQ(layer.position_in_stack, -33);
             EXPECT_EQ(layer.get_scale_mode(), 0);
             EXPECT_FALSE(layer.is_chained());
             EXPECT_EQ(layer.get_pixel_placement(), (std::array<int, 4>{0, 0, 640, 360}));
             EXPECT_EQ(layer.get_opacity(), fresh_layer->get_opacity());
         }},
        {"wrong elements where controls belong",
         media +
             "><slider_begin><Slider value=\"0.25\"/></slider_begin><slider_speed><Choice2 value=\"3\"/></slider_speed>"
             "<InnerWidget id=\"000203\"/></Clip><Layer clipid=\"000203\" positioninstack=\"1\">"
             "<slider_opacity><Slider value=\"0.5\"/></slider_opacity>"
             "<slider_rotation><Button value=\"1\"/></slider_rotation>"
             "<listbox_mode><Slider value=\"0.9\"/></listbox_mode></Layer>",
         "LS002: Cannot load kvn_clip element. Possibly corrupted file.",
         [&](const loaded_set& loaded) {
             // run() looks for one line per case, here the clip's; the layer has to log its own,
             // which is checked here.
             EXPECT_TRUE(logged("LS002: Cannot load kvn_layer element. Possibly corrupted file."));
             // The good slider_begin loads although slider_speed in the same clip holds an element
             // of the wrong kind.
             EXPECT_FLOAT_EQ(only_clip(loaded).key_in_slider().get_value(), 0.25f);
             EXPECT_EQ(only_clip(loaded).speed_slider().get_value(), fresh_clip->speed_slider().get_value());
             const kvn_layer& layer = only_layer(loaded);
             EXPECT_EQ(layer.position_in_stack, 1);
             EXPECT_FLOAT_EQ(static_cast<float>(layer.get_opacity()), 0.5f);
             EXPECT_EQ(layer.Rotation.get_value(), fresh_layer->Rotation.get_value());
             EXPECT_EQ(layer.get_layer_mode(), fresh_layer->get_layer_mode());
         }},
        {"a missing and an empty slider child",
         media +
             "><slider_begin><Slider value=\"0.25\"/></slider_begin><slider_end><Slider value=\"0.75\"/></slider_end>"
             "<slider_mode/><InnerWidget id=\"000204\"/></Clip>",
         "",
         [&](const loaded_set& loaded) {
             const kvn_clip& clip = only_clip(loaded);
             EXPECT_FLOAT_EQ(clip.key_in_slider().get_value(), 0.25f);
             EXPECT_FLOAT_EQ(clip.key_out_slider().get_value(), 0.75f);
             EXPECT_EQ(clip.speed_slider().get_value(), fresh_clip->speed_slider().get_value());
             // The empty slider_mode is treated like the absent slider_speed: both sliders keep
             // their fresh values.
             EXPECT_EQ(clip.mode_slider().get_value(), fresh_clip->mode_slider().get_value());
             // A loaded clip starts at its key in.
             EXPECT_FLOAT_EQ(static_cast<float>(clip.get_position()), 0.25f);
         }},
        {"a clip id that names no clip", media + "><InnerWidget id=\"000205\"/></Clip><Layer clipid=\"000999\"/>", "",
         [&](const loaded_set& loaded) {
             EXPECT_FALSE(only_layer(loaded).get_clip());
             // A layer whose clip was not found writes nothing when stored, so the container stays
             // empty.
             EXPECT_EQ(store_layers(loaded.layers()), "<Track />\n");
         }},
    };
    run(cases);
    // A reader that followed the locale would stop at the point and take "0.25" as 0, so the same
    // expectations must hold with the comma in force.
    run_with_decimal_comma(cases);
}

TEST_F(clipxml_bad_input_test, unknown_effects_stay_or_take_the_chosen_replacement) {
    // Only "Old" gets an answer; for "Missing" ask_replacement returns false.
    effects.replacements["Old"] = "Glow";
    const auto chain_of = [](const loaded_set& loaded) { return only_clip(loaded).get_effect_names(); };
    run({
        {"no replacement chosen",
         "<Clip><fxbatch><fx name=\"Missing\"/><fx name=\"Blur\"/></fxbatch><InnerWidget id=\"000211\"/></Clip>",
         "FX002: Shader does not exist",
         [&](const loaded_set& loaded) {
             // The unknown name keeps its place in the chain, so the order of the effects
             // survives.
             EXPECT_EQ(chain_of(loaded), (std::vector<wxString>{"Missing", "Blur"}));
             EXPECT_FALSE(logged("FX004"));
         }},
        {"a replacement chosen",
         "<Clip><fxbatch><fx name=\"Old\"><Param value=\"0.5\"/></fx></fxbatch><InnerWidget id=\"000212\"/></Clip>",
         "FX004: Shader replacement: Old replaced with Glow",
         [&](const loaded_set& loaded) {
             EXPECT_EQ(chain_of(loaded), (std::vector<wxString>{"Glow"}));
             // The library notes during the question whether rendering was blocked; the next line
             // makes sure that the block was released afterwards.
             EXPECT_TRUE(effects.rendering_held_while_asking);
             EXPECT_EQ(render_block_depth(), 0);
             const std::pair<kvn_widget*, wxString> key{loaded.clips.at(0).get(), "Glow"};
             // The parameter stored below "Old" has to arrive under the new name. If it did not,
             // operator[] would add an empty list here and the comparison would fail.
             EXPECT_EQ(effects.parameters[key], (std::vector<std::string>{"0.5"}));
         }},
        {"no fxbatch keeps the chain", "<Clip><InnerWidget id=\"000213\"/></Clip>", "",
         [&](const loaded_set& loaded) { EXPECT_EQ(chain_of(loaded), (std::vector<wxString>{"0-No-Effect"})); }},
    });
    // One question for "Missing" and one for "Old"; "Blur" exists, so nobody is asked about it.
    EXPECT_EQ(effects.questions, 2);
    // With message boxes switched off nobody could answer: the name stays.
    (*cfg)->set(kvn_settings::stability_open_error_message_boxes, false);
    run({{"message boxes off", "<Clip><fxbatch><fx name=\"Old\"/></fxbatch><InnerWidget id=\"000214\"/></Clip>",
          "FX002", [&](const loaded_set& loaded) { EXPECT_EQ(chain_of(loaded), (std::vector<wxString>{"Old"})); }}});
    // Still 2, although a replacement for "Old" was ready to be given.
    EXPECT_EQ(effects.questions, 2);
}

TEST_F(clipxml_bad_input_test, file_names_are_never_expanded_and_never_climb_out) {
    // The working folder is inside the project: a climbing name finds a file
    // above it both from there and from the project folder.
    touch(project / "climb.mp4");
    touch(home.root() / "climb.mp4");
    touch(home.root() / "home.mp4");
    // From here "../climb.mp4" is the file in the project folder, and from the project folder it
    // is the one above it. Both exist, so a null media can only come from refusing the name.
    const kvn_test::scoped_cwd inside(project / "media");
    const auto no_media = [](const loaded_set& loaded) { EXPECT_EQ(only_clip(loaded).get_media(), nullptr); };
    run({
        {"climbing", "<Clip movie=\"../climb.mp4\"><InnerWidget id=\"000221\"/></Clip>",
         "ME009: File does not exist\n../climb.mp4", no_media},
        {"climbing with '\\'", "<Clip movie=\"media\\..\\..\\climb.mp4\"><InnerWidget id=\"000222\"/></Clip>",
         "ME009: File does not exist\nmedia\\..\\..\\climb.mp4", no_media},
        {"tilde", "<Clip movie=\"~/home.mp4\"><InnerWidget id=\"000223\"/></Clip>", "", no_media},
        {"$HOME", "<Clip movie=\"$HOME/home.mp4\"><InnerWidget id=\"000224\"/></Clip>", "", no_media},
        {"%HOME%", "<Clip movie=\"%HOME%/home.mp4\"><InnerWidget id=\"000225\"/></Clip>", "", no_media},
        {"'\\' separates folders", "<Clip movie=\"media\\a.mp4\"><InnerWidget id=\"000226\"/></Clip>", "",
         [&](const loaded_set& loaded) {
             // The backslash has to become a folder separator, giving the full path of the same
             // a.mp4 that "media/a.mp4" names.
             ASSERT_NE(only_clip(loaded).get_media(), nullptr);
             EXPECT_EQ(only_clip(loaded).get_media()->get_filename().GetFullPath(),
                       wxString::FromUTF8((project / "media" / "a.mp4").string()));
         }},
    });
    // A null media alone would not show that the name was refused early; the opener must not even
    // have been asked for these files.
    for (const wxString& asked : opener.asked) {
        EXPECT_FALSE(asked.Contains("climb")) << asked;
        EXPECT_FALSE(asked.Contains(wxString::FromUTF8(home.root().string()) + "/home.mp4")) << asked;
    }
}

TEST_F(clipxml_bad_input_test, old_versions_convert_translations_and_restore_the_layout) {
    struct version_case {
        int version;
        bool v001;
        bool v002;
    };
    const std::string body =
        "<Clip><InnerWidget id=\"000231\"/></Clip><Layer clipid=\"000231\"><slider_translationX><Slider "
        "value=\"0.75\"/>"
        "</slider_translationX><slider_translationY><Slider value=\"0.25\"/></slider_translationY></Layer>";
    // The limits are inclusive: 2600 still gives both warnings and 2601 only the second, 3000
    // still gives the second and 3001 none. Version 0 gives no warning and converts nothing.
    for (const version_case& c :
         {version_case{0, false, false}, version_case{2600, true, true}, version_case{2601, false, true},
          version_case{3000, false, true}, version_case{3001, false, false}}) {
        SCOPED_TRACE(c.version);
        log.clear();
        // The version is state outside the loader, so it must be in force during the load and is
        // put back at the end of each round.
        const kvn_loading_file_version_scope version(c.version);
        const kvn_layer& layer = only_layer(load_text("<Track>" + body + "</Track>", ++load_number));
        EXPECT_EQ(logged("V001 Version Warning, Preload file saved with version <2600 and opened with version >2600, "
                         "ensure output size is correct"),
                  c.v001);
        EXPECT_EQ(logged("V002 Version Warning, Preload file saved with version <3000 and opened with version >3000"),
                  c.v002);
        // 1920 x 1080 rendered: old offsets were shares of 2048 x 2048.
        const float x = c.v001 ? (2048.0f / 1920.0f * 0.5f + 1.0f) / 2.0f : 0.75f;
        // A slider value v stands for the offset 2v - 1. For x, 0.75 is 0.5, times 2048/1920 is
        // 0.5333, stored as about 0.7667. For y, 0.25 is -0.5, times 2048/1080 is -0.9481, stored
        // as about 0.0259. Versions that give only the second warning keep their values.
        const float y = c.v001 ? (2048.0f / 1080.0f * -0.5f + 1.0f) / 2.0f : 0.25f;
        EXPECT_NEAR(layer.TranslationX.get_value(), x, 1e-5);
        EXPECT_NEAR(layer.TranslationY.get_value(), y, 1e-5);
    }
}

TEST_F(clipxml_bad_input_test, preload_children_store_and_load_one_by_one) {
    kvn_layer source{layer_services};
    // Four children of different kinds get values of their own; the others, Scale among them, stay
    // as made, which the last check relies on.
    source.Opacity.setValue(0.3f);
    source.Rotation.setValue(0.9f);
    source.Tiling.set_selection(2);
    source.SX.set_value(123);
    const std::vector<wxString> names = source.stored_child_names();
    EXPECT_EQ(names, (std::vector<wxString>{"Opacity", "Scale", "ScaleXY", "TranslationX", "TranslationY", "Rotation",
                                            "Mode", "Tiling", "AspectMode", "PX", "PY", "SX", "SY"}));
    TiXmlElement stored("Preload");
    for (const wxString& name : names) source.store_child_xml(name, stored);
    kvn_layer target{layer_services};
    // Each child is loaded by itself from its own element, without a surrounding "Layer".
    for (const TiXmlElement* e = stored.FirstChildElement(); e; e = e->NextSiblingElement())
        target.load_child_xml(*e, 901);
    EXPECT_FLOAT_EQ(static_cast<float>(target.get_opacity()), 0.3f);
    EXPECT_FLOAT_EQ(target.Rotation.get_value(), 0.9f);
    EXPECT_EQ(target.get_repeat_mode(), 2);
    EXPECT_EQ(target.SX.get_int_value(), 123);
    EXPECT_FALSE(logged("LS002"));

    // Storing an unknown name throws, whereas loading one, as below, only logs a line and goes on.
    EXPECT_EQ(kvn_test::runtime_error_text([&] { source.store_child_xml("Nothing", stored); }), "Null pointer");
    // Three ways to be refused: a name that is not among the stored ones, a name that means
    // nothing, and a known name without a control inside.
    for (const char* text :
         {"<Reset><Button value=\"1\"/></Reset>", "<Nothing><Slider value=\"1\"/></Nothing>", "<Scale/>"}) {
        SCOPED_TRACE(text);
        log.clear();
        TiXmlDocument document;
        document.Parse(text);
        target.load_child_xml(*document.RootElement(), 902);
        EXPECT_TRUE(logged("LS002: Cannot load kvn_layer element. Possibly corrupted file."));
    }
    // The refused empty "Scale" must not have touched the slider; neither layer ever changed it,
    // so the two still agree.
    EXPECT_FLOAT_EQ(target.Scale.get_value(), source.Scale.get_value());
}

TEST_F(clipxml_bad_input_test, a_stored_track_fades_the_sliders_within_a_second) {
    const loaded_set& loaded = load_text(
        "<Track><Clip movie=\"media/a.mp4\"><InnerWidget id=\"000241\"/></Clip><Layer clipid=\"000241\"/></Track>",
        950);
    kvn_layer& layer = only_layer(loaded);
    layer.Opacity.setValue(1.0f);
    // Read before the fade, because the empty slider_scale in the element must leave this slider
    // alone.
    const float scale = layer.Scale.get_value();
    TiXmlDocument document;
    document.Parse("<Layer><slider_opacity><Slider value=\"0.5\"/></slider_opacity><slider_scale/></Layer>");
    layer.fade_sliders_from_xml(*document.RootElement());
    advance(500);
    // Halfway through the second, the fade from 1.0 to 0.5 stands at 0.75; the tolerance allows
    // for the size of the time steps.
    EXPECT_NEAR(layer.get_opacity(), 0.75, 0.02);
    // 1100 milliseconds in all, past the end of the fade, so the target is compared exactly and no
    // longer with a tolerance.
    advance(600);
    EXPECT_FLOAT_EQ(static_cast<float>(layer.get_opacity()), 0.5f);
    EXPECT_EQ(layer.Scale.get_value(), scale);

    // Stored names are compared as a load would open them.
    struct match_case {
        std::string movie;
        bool matches;
    };
    // The last name would lead back to the very same a.mp4, but it climbs out of the project
    // folder first, so it does not count as a match.
    const match_case matches[] = {{(project / "media" / "a.mp4").string(), true},
                                  {"media\\a.mp4", true},
                                  {"media/other.mp4", false},
                                  {"../project/media/a.mp4", false}};
    for (const match_case& c : matches) {
        SCOPED_TRACE(c.movie);
        TiXmlElement stored("Clip");
        stored.SetAttribute("movie", c.movie.c_str());
        EXPECT_EQ(layer.clip_matches_xml(stored), c.matches);
        // A layer without a clip matches no stored clip, not even one whose name is right.
        EXPECT_FALSE(fresh_layer->clip_matches_xml(stored));
    }
}

}  // namespace
}  // namespace kvn_clipxml_test
