// The master output drawn for real under Mesa: tracks of solid colours
// composed under the opacity and the output transform, the program cache,
// history, luminance, final effect, output sinks and the texture pool.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "control/kvn_osc_received_message.h"
#include "kvn_master_output_fixture.h"
#include "widgets/events/kvn_io_event.h"

namespace {

using namespace kvn_master_output_test;
using kvn_preview_test::blue;
using kvn_preview_test::green;
using kvn_preview_test::red;
using kvn_preview_test::white;

// Draws real frames and judges them mostly by the pixels read back. The usual course is to set
// services and sizes, build the master output with make_render, place solid clips with show,
// change a value, call frame and read the output textures. A change has to be followed by a draw
// before the pixels can show it, while pending state such as recompile_pending is read before that
// draw. Program numbers, effect passes, log lines and pool bytes show what a frame costs.
class MasterOutput : public master_output_test {};

// An OSC message of string arguments, as the dispatcher hands it to a widget.
class string_osc_message : public kvn_osc_received_message {
public:
    string_osc_message(std::string address, std::vector<std::string> arguments)
        : address_(std::move(address)), arguments_(std::move(arguments)) {}
    std::string address() const override { return address_; }
    std::size_t argument_count() const override { return arguments_.size(); }
    // The tag is the same for every argument; at() is called only for its bounds check, so an
    // index past the end throws std::out_of_range instead of answering 's'.
    char type_tag(std::size_t index) const override { return (void)arguments_.at(index), 's'; }
    double number_value(std::size_t) const override { throw std::runtime_error("wrong argument type"); }
    std::string string_value(std::size_t index) const override { return arguments_.at(index); }

private:
    std::string address_;
    std::vector<std::string> arguments_;
};

TEST_F(MasterOutput, OpacityAndFadersScaleThePlainSumOfTheTracks) {
    struct sum_case {
        float opacity;
        float fader0;
        float fader1;
        output_rgba want;  // of (100, 0, 40) and (0, 60, 40), both opaque
    };
    // In the third case the first track is halved to (50, 0, 20), and with (0, 60, 40) added it
    // gives (50, 60, 60). Opacity scales the colours and leaves alpha at 255, so opacity 0 is
    // opaque black.
    const sum_case cases[] = {
        {1.0f, 1.0f, 1.0f, {100, 60, 80, 255}},
        {0.5f, 1.0f, 1.0f, {50, 30, 40, 255}},
        {1.0f, 0.5f, 1.0f, {50, 60, 60, 255}},
        {0.0f, 1.0f, 1.0f, {0, 0, 0, 255}},
    };
    kvn_render& r = make_render(2);
    show(0, solid({100, 0, 40, 255}));
    show(1, solid({0, 60, 40, 255}));
    for (const sum_case& c : cases) {
        r.Opacity.setValue(c.opacity);
        track(0).set_fader_value(c.fader0);
        track(1).set_fader_value(c.fader1);
        frame();
        EXPECT_TRUE(near(output_at(0.5f, 0.5f), c.want)) << "opacity " << c.opacity << " fader " << c.fader0;
        EXPECT_TRUE(near(output_at(0.5f, 0.5f, false), c.want)) << "the mapped output is the composed one";
    }
    EXPECT_TRUE(r.get_composition_program().is_valid());
    EXPECT_EQ(static_cast<still_clip*>(clips[0].get())->effect_passes, 4) << "one effect pass a frame";
}

// Track indices run from 0 to 10, so the last has two digits, and each track adds (10, 5, 0): 11
// times that is (110, 55, 0).
TEST_F(MasterOutput, ManyTracksComposeWithTwoDigitNames) {
    // More tracks than GLSL 1.20 has coordinate sets.
    make_render(11);
    for (unsigned i = 0; i < 11; ++i) show(i, solid({10, 5, 0, 255}));
    frame();
    EXPECT_TRUE(render->get_composition_program().is_valid());
    EXPECT_TRUE(near(output_at(0.5f, 0.5f), {110, 55, 0, 255}));
}

TEST_F(MasterOutput, AQuarterTurnOnWideOutputTurnsWithoutShearAboutTheCorner) {
    // Width and height must differ here, since a turn that ignored the aspect ratio would look
    // right on a square output.
    render_size = {64, 36};
    kvn_render& r = make_render(1);
    show(0, texture_of({red, green, blue, white}));
    frame();
    const auto [w, h] = render_size;
    const auto upright = output();
    // Turned a quarter counter-clockwise about (0, 0) and moved one output
    // width right: output (x, y) shows the source at (y / a, a (1 - x)).
    r.Rotation.setValue(0.25f);
    r.TranslationX.setValue(1.0f);
    frame();
    const auto turned = output();
    const float a = static_cast<float>(w) / static_cast<float>(h);
    for (const auto& [x, y] :
         std::vector<std::pair<float, float>>{{0.95f, 0.1f}, {0.6f, 0.1f}, {0.95f, 0.9f}, {0.6f, 0.9f}}) {
        // With a = 64 / 36 = 1.78, the point (0.95, 0.1) gives u = 0.1 / 1.78 = 0.056 and v = 1.78
        // * 0.05 = 0.089, which compares turned pixel (60, 3) with upright pixel (3, 3).
        const float u = y / a;
        const float v = a * (1.0f - x);
        const output_rgba want = kvn_test::pixel_at(upright, w, static_cast<int>(u * w), static_cast<int>(v * h));
        EXPECT_TRUE(near(kvn_test::pixel_at(turned, w, static_cast<int>(x * w), static_cast<int>(y * h)), want))
            << "at " << x << "," << y;
    }
    // The turned picture is h pixels wide: nothing left of w - h.
    EXPECT_TRUE(near(kvn_test::pixel_at(turned, w, w - h - 2, h / 2), {0, 0, 0, 0}));
    // The edge lies at 64 - 36 = 28, so pixel 26 is still empty and pixel 30 is covered; the
    // two-pixel margin keeps the test off the edge itself.
    EXPECT_FALSE(near(kvn_test::pixel_at(turned, w, w - h + 2, h / 2), {0, 0, 0, 0}));
}

TEST_F(MasterOutput, AZeroWidthDiscardsEveryFragment) {
    render_size = {0, 16};
    make_render(1);
    show(0, solid(white));
    frame();
    // The size is given by hand, because output() would read render_size.first = 0 columns and
    // leave no pixel to look at.
    const auto pixels = kvn_test::read_texture(render->get_output_texture(true), 1, 16);
    EXPECT_TRUE(near(kvn_test::pixel_at(pixels, 1, 0, 8), {0, 0, 0, 0}));
}

TEST_F(MasterOutput, AFaderMoveCompilesNothingAndAnEarlierWipeComesFromTheCache) {
    make_render(2);
    frame();
    frame();  // the tracks' first frame asks for a rebuild of their own
    const GLuint first = render->get_composition_program().get_program();
    ASSERT_NE(first, 0u);

    track(0).set_fader_value(0.3f);
    // Has to be read before frame, because drawing clears the pending state by building the
    // program.
    EXPECT_FALSE(render->recompile_pending()) << "a fader is a uniform";
    frame();
    EXPECT_EQ(render->get_composition_program().get_program(), first);

    const wxString before = track(1).Mode.get_text();
    track(1).set_fade_mode("wipeleft");
    EXPECT_TRUE(render->recompile_pending());
    frame();
    const GLuint second = render->get_composition_program().get_program();
    EXPECT_NE(second, first);
    EXPECT_FALSE(render->recompile_pending());
    frame();
    EXPECT_EQ(render->get_composition_program().get_program(), second) << "built once";

    track(1).set_fade_mode(before);
    frame();
    EXPECT_EQ(render->get_composition_program().get_program(), first) << "the first combination from the cache";
}

TEST_F(MasterOutput, AWipeChosenOnTheModeComboReachesThePicture) {
    make_render(1);
    show(0, solid({200, 200, 200, 255}));
    track(0).set_fader_value(0.5f);
    track(0).set_fade_mode("fade");
    auto grey_at = [&](float x) { return int(output_at(x, 0.5f)[0]); };
    frame();
    frame();
    // A fader of 0.5 under fade halves 200 to 100 everywhere, while under wiperight it puts the
    // edge between the two sample points and leaves 200 on the left and 0 on the right.
    EXPECT_NEAR(grey_at(0.1f), 100, 3);
    EXPECT_NEAR(grey_at(0.9f), 100, 3);

    // Chosen as OSC dispatch hands it to the combo: "select" and the name.
    const string_osc_message select("/kvn/track/1/mode", {"select", "wiperight"});
    ASSERT_TRUE(track(0).Mode.receive_osc(select, ""));
    EXPECT_EQ(track(0).get_wipe_name(), "wiperight");
    EXPECT_TRUE(render->recompile_pending());
    frame();
    EXPECT_NEAR(grey_at(0.1f), 200, 3) << "uncovered left of the edge";
    EXPECT_NEAR(grey_at(0.9f), 0, 3) << "covered right of the edge";

    // The road of the panel and of IO: the combo's value.
    track(0).Mode.set_value_from(kvn_io_event{0.0f, 0.0f, kvn_io_event::mode_fix, kvn_io_event::source_midi});
    // The value 0.0 selected the mode fade, so the combo's numeric value reaches the track just as
    // the OSC name did.
    EXPECT_EQ(track(0).get_wipe_name(), "fade");
    frame();
    EXPECT_NEAR(grey_at(0.9f), 100, 3);
}

TEST_F(MasterOutput, DelayedFramesKeepTheHistoryAskedForAndGiveTheOldestUntilItIsFull) {
    make_render(1);
    const output_rgba colours[] = {{10, 0, 0, 255}, {20, 0, 0, 255}, {30, 0, 0, 255},
                                   {40, 0, 0, 255}, {50, 0, 0, 255}, {60, 0, 0, 255}};
    std::vector<GLuint> sources;
    for (const output_rgba& c : colours) sources.push_back(solid(c));
    show(0, sources[0]);
    frame();
    EXPECT_EQ(render->get_output_texture_delayed(-3), render->get_output_texture(true)) << "no history yet";
    // Three frames back needs a length of four: the current frame and the three before it.
    EXPECT_EQ(render->get_history_length(), 4);
    for (std::size_t i = 1; i < 6; ++i) {
        clips.back()->show(sources[i]);
        frame();
        // The history fills from the frame after the request (frame 1 on).
        const std::size_t kept = std::min<std::size_t>(i, 4);
        EXPECT_EQ(render->kept_frame_count(), kept);
        const std::size_t oldest_kept = i + 1 - kept;
        // The frame three back is i - 3 if it is still kept, else the oldest one. In frame 2 the
        // kept frames are 1 and 2, so frame 1 is given; in frame 5 they are 2 to 5, so 5 - 3 = 2
        // is given. The test i >= 3 keeps the unsigned subtraction from wrapping.
        const std::size_t want = i >= 3 ? std::max(oldest_kept, i - 3) : oldest_kept;
        EXPECT_TRUE(near(texture_centre(render->get_output_texture_delayed(-3)), colours[want])) << "frame " << i;
    }
    EXPECT_TRUE(near(texture_centre(render->get_output_texture_delayed(-1)), colours[4]));
    EXPECT_EQ(render->get_history_length(), 4) << "a shorter request does not shorten it";
    EXPECT_EQ(render->get_output_texture_delayed(0), render->get_output_texture(true));

    log_capture log;
    render->get_output_texture_delayed(-1000);
    render->get_output_texture_delayed(-5000);
    EXPECT_EQ(render->get_history_length(), kvn_render::max_history_length);
    EXPECT_EQ(log.count("at most 300 frames"), 1);
}

TEST_F(MasterOutput, LuminanceIsOneMeasurementLateAndAveraged) {
    const float white_luminance = 195840.0f / 262144.0f;
    (*cfg)->set(kvn_settings::performance_engine_output_luminance_averageing_queue, 1);
    make_render(1);
    show(0, solid(white));
    frame();  // the first readback has nothing before it
    render->get_output_luminance_average();
    frame();
    EXPECT_NEAR(render->get_output_luminance_average(), white_luminance, 1e-4);

    (*cfg)->set(kvn_settings::performance_engine_output_luminance_averageing_queue, 5);
    clips.back()->show(solid({0, 0, 0, 255}));
    frame();  // reads black, answers the white read before
    EXPECT_NEAR(render->get_output_luminance_average(), white_luminance, 1e-4);
    frame();
    // The average now holds two white readings and one black one, (1 + 1 + 0) / 3 of the white
    // luminance: one white from the queue of length 1, one answered late in the frame before, then
    // the black.
    EXPECT_NEAR(render->get_output_luminance_average(), white_luminance * 2.0f / 3.0f, 1e-4);
}

TEST_F(MasterOutput, AFinalEffectThatIsNotAppliedKeepsTheComposedPicture) {
    fake_effects effects;
    effects.names->Add("fx");
    use_effects(&effects);
    make_render(1);
    show(0, solid({0, 200, 0, 255}));
    TiXmlElement stored("RenderOutput");
    TiXmlElement fx("FinalFX");
    fx.SetAttribute("name", "fx");
    stored.InsertEndChild(fx);
    render->load_xml(&stored, 0);
    ASSERT_EQ(render->get_final_effect_name(), "fx");

    // Taken as kept, so the release of one-frame textures in frame() does not take it back between
    // the cases.
    GLuint effect_output = acquire_pooled_texture(render_size.first, render_size.second, kvn_texture_usage::kept,
                                                  kvn_texture_kind::uncompressed, GL_RGBA8);
    const float grey[4] = {9.0f / 255.0f, 9.0f / 255.0f, 9.0f / 255.0f, 1.0f};
    clear_texture(effect_output, grey);
    const struct {
        int answer;
        output_rgba want;
    } cases[] = {{kvn_effect_renderer::not_applied, {0, 200, 0, 255}},
                 {0, {0, 200, 0, 255}},
                 {static_cast<int>(effect_output), {9, 9, 9, 255}}};
    for (const auto& c : cases) {
        effects.answer = c.answer;
        frame();
        EXPECT_TRUE(near(texture_centre(render->get_output_texture(true)), c.want)) << c.answer;
        EXPECT_TRUE(near(texture_centre(render->get_output_texture(false)), c.want)) << c.answer;
    }
    EXPECT_EQ(effects.passes, 3);
    EXPECT_EQ(effects.last_name, "fx");
}

TEST_F(MasterOutput, SinksRunOnlyWhileTheVirtualOutputIsOpen) {
    make_render(1);
    recording_sink sink;
    render->add_output_sink(&sink);
    (*cfg)->set(kvn_settings::media_virtual_open, false);
    frame();
    EXPECT_TRUE(sink.frames.empty());
    EXPECT_NE(render->get_output_texture(false), 0u) << "the mapped output is still made";
    (*cfg)->set(kvn_settings::media_virtual_open, true);
    // Calls draw directly, so no release of one-frame textures comes between the draw and the
    // comparison of the texture numbers.
    render->draw();
    ASSERT_EQ(sink.frames.size(), 1u);
    EXPECT_EQ(sink.frames[0].final_texture, render->get_output_texture(true));
    EXPECT_EQ(sink.frames[0].mapped_texture, render->get_output_texture(false));
    EXPECT_EQ(sink.frames[0].width, render_size.first);
    // The master output outlives the local sink, since it is destroyed in TearDown, so the sink
    // has to be removed within the test.
    render->remove_output_sink(&sink);
    frame();
    EXPECT_EQ(sink.frames.size(), 1u);
}

TEST_F(MasterOutput, AfterWarmUpAFrameTakesNoNewPoolTexture) {
    make_render(2, 2);
    show(0, solid(red));
    show(1, solid(blue));
    // Luminance is asked for during the warm-up too, so that textures its measurement may need are
    // already in the count taken after three frames.
    render->get_output_luminance_average();
    for (int i = 0; i < 3; ++i) frame();
    const auto bytes = pooled_texture_bytes();
    for (int i = 0; i < 5; ++i) {
        render->get_output_luminance_average();
        frame();
    }
    EXPECT_EQ(pooled_texture_bytes(), bytes);
}

TEST_F(MasterOutput, TheKeystoneMappingDrawsTheMappedOutput) {
    GLuint drawn_into = 0;
    GLint bound = -1;
    // With a callback set, the fake reports the mapping as drawn. The callback has to look at the
    // binding while it runs, because later calls may bind something else.
    render_services.keystone = [&](GLuint target) {
        drawn_into = target;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    };
    make_render(1);
    frame();
    EXPECT_EQ(drawn_into, render->get_output_texture(false));
    EXPECT_EQ(static_cast<GLuint>(bound), render->get_output_texture(true)) << "the composed output is bound";
}

TEST_F(MasterOutput, AFailingCameraMemoryIsLoggedAndTheOutputStillWorks) {
    // The failure and the log capture must both be in place before make_render, because the camera
    // memory is opened, and its error logged, while the master output is built.
    render_services.open_camera = [] { throw std::runtime_error("no shared memory"); };
    log_capture log;
    make_render(1);
    EXPECT_EQ(log.count("S018: Exception during syphon / ipc / ndi init"), 1);
    show(0, solid(green));
    frame();
    EXPECT_TRUE(near(output_at(0.5f, 0.5f), green));
}

}  // namespace

namespace {

TEST_F(MasterOutput, TracksBeyondTheTextureUnitsAreLeftOutWithALogLine) {
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
    ASSERT_GT(units, 0);
    log_capture log;
    make_render(units + 1);
    // Each track adds 1 to red, so the red value counts the composed tracks: with 16 units there
    // are 17 tracks and the expected red is 16. That value goes through an unsigned char, so it
    // fits up to 255 units.
    for (int i = 0; i <= units; ++i) show(static_cast<unsigned>(i), solid({1, 0, 0, 255}));
    frame();
    frame();
    EXPECT_EQ(render->composed_track_count(), units);
    EXPECT_TRUE(render->get_composition_program().is_valid());
    EXPECT_TRUE(near(output_at(0.5f, 0.5f), {static_cast<unsigned char>(units), 0, 0, 255}, 1));
    EXPECT_EQ(log.count("texture units"), 1);
}

}  // namespace
