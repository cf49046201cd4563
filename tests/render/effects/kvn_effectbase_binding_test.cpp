// One pass of an effect for an owner, with the pixels read back: each
// owner's own slider values, colour pickers and accumulation buffers, the
// texture forms on their units, the built-in values with and without a
// media, and what binding does with uniforms the compiler removed.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <string>
#include <vector>

#include "kvn_effectbase_fixture.h"
#include "widgetkinds/kvn_colorpicker.h"
#include "widgetkinds/sliders/kvn_slider_ext.h"

namespace {

using namespace kvn_effectbase_test;

// Red is the slider's scaled value.
const std::string slider_fragment =
    fragment_head +
    "uniform float kvn_vertslider_Amount_0_1_0x25_kvn;\n"
    "void main() { gl_FragColor = vec4(kvn_vertslider_Amount_0_1_0x25_kvn, 0, 0, 1); }\n";

void add_amount_slider(test_effect& fx) { fx.add_slider("kvn_vertslider_Amount_0_1_0x25_kvn", "Amount", 0, 1, 0.25); }

// One effect serves two clips with different values in turn, which shows that a pass takes the
// widgets of the owner it draws for and not the ones used last.
TEST_F(effectbase_test, ClipsSharingASliderKeepTheirOwnValues) {
    test_effect& fx = make_effect(slider_fragment);
    add_amount_slider(fx);
    ASSERT_TRUE(fx.load());
    const GLuint input = solid_texture(4, 4, {0, 0, 0, 255});

    // Held as weak pointers, so the deletion of a widget can be observed later without touching
    // freed memory.
    const kvn_wptr<kvn_widget> slider_a = fx.get_parameter_widget(owner(clip_a), 0);
    const kvn_wptr<kvn_widget> slider_b = fx.get_parameter_widget(owner(clip_b), 0);
    ASSERT_TRUE(slider_a && slider_b);
    EXPECT_NE(slider_a, slider_b);
    EXPECT_EQ(slider_a->get_parent(), owner(clip_a));
    EXPECT_EQ(slider_a, fx.get_slider_widget(owner(clip_a), 0));
    // Parameter 0 is a slider, so asking for it as a colour gives nothing, and neither does index
    // 1, which is past the last parameter.
    EXPECT_FALSE(fx.get_colour_widget(owner(clip_a), 0));
    EXPECT_FALSE(fx.get_parameter_widget(owner(clip_a), 1));
    slider_a->setValue(0.8f);

    // 0.8 of 255 is 204. Clip B was never changed and shows the default, 0.25 of 255, rounded to
    // 64.
    EXPECT_TRUE(kvn_test::near_rgba(centre_of(pass(nullptr, input, clip_a)), {204, 0, 0, 255}, 2));
    EXPECT_TRUE(kvn_test::near_rgba(centre_of(pass(nullptr, input, clip_b)), {64, 0, 0, 255}, 2));

    // Dropping an owner deletes its widgets; its next use starts afresh at
    // the default, and the other owner keeps its own.
    fx.drop_owner_parameters(owner(clip_a));
    EXPECT_FALSE(slider_a);
    // Only clip B is left; the pass below makes clip A an owner again, with a new slider.
    EXPECT_EQ(fx.owner_count(), 1u);
    EXPECT_TRUE(kvn_test::near_rgba(centre_of(pass(nullptr, input, clip_a)), {64, 0, 0, 255}, 2));
    EXPECT_EQ(fx.get_parameter_widget(owner(clip_b), 0), slider_b);
}

// The shader is never loaded here: collecting, storing and loading values work on the widgets
// alone.
TEST_F(effectbase_test, ParameterValuesAreCollectedStoredAndLoadedPerOwner) {
    test_effect& fx = make_effect(fragment_head + "void main() { gl_FragColor = vec4(1); }\n");
    // The range 0 to 10 separates the two readings of the value: normalised it is 0.25, scaled it
    // would be 2.5.
    fx.add_slider("kvn_vertslider_Gain_0_10_0x25_kvn", "Gain", 0, 10, 0.25);
    fx.add_colour("kvn_colorcontrol_Tint_1_0x5_0_1_kvn", "Tint", {1, 0.5, 0, 1});

    // Keys are the given path plus "param/" and the parameter's number, counted from one in the
    // order of adding, so Gain is 1 and Tint is 2.
    std::map<std::string, float> values;
    fx.collect_parameter_values("/kvn/layer/1/clip/effect/1", values, owner(clip_a));
    // The slider's normalised value, not its scaled one; the picker's
    // sliders below the parameter's key.
    EXPECT_FLOAT_EQ(values.at("/kvn/layer/1/clip/effect/1/param/1"), 0.25f);
    EXPECT_FLOAT_EQ(values.at("/kvn/layer/1/clip/effect/1/param/2/red"), 1.0f);
    EXPECT_NEAR(values.at("/kvn/layer/1/clip/effect/1/param/2/green"), 0.5f, 1e-3);
    // One key for the slider and one for each of the picker's sliders; the picker itself adds no
    // key of its own.
    EXPECT_EQ(values.size(), 1u + kvn_colorpicker::slider_count);

    fx.get_parameter_widget(owner(clip_a), 0)->setValue(0.75f);
    TiXmlElement stored("fx");
    fx.store_parameters_xml(owner(clip_a), stored);
    // Elements are stored in parameter order, so the first child belongs to the slider and the
    // picker's element follows it.
    const TiXmlElement* slider_element = stored.FirstChildElement();
    ASSERT_NE(slider_element, nullptr);
    ASSERT_NE(slider_element->NextSiblingElement("ColorPicker"), nullptr);
    // The value stored for clip A goes into clip B's widget, so the 0.75 found there can only have
    // come through the XML.
    fx.load_parameter_xml(owner(clip_b), 0, *slider_element, 0);
    EXPECT_FLOAT_EQ(fx.get_parameter_widget(owner(clip_b), 0)->get_value(), 0.75f);
    // Master was given nothing, so it still has the default: loading changes one owner's widget
    // and not the parameter's default.
    EXPECT_FLOAT_EQ(fx.get_parameter_widget(owner(master), 0)->get_value(), 0.25f);
}

TEST_F(effectbase_test, AColourControlFeedsItsPickersColour) {
    test_effect& fx = make_effect(fragment_head +
                                  "uniform vec4 kvn_colorcontrol_Tint_1_0x5_0_1_kvn;\n"
                                  "void main() { gl_FragColor = kvn_colorcontrol_Tint_1_0x5_0_1_kvn; }\n");
    fx.add_colour("kvn_colorcontrol_Tint_1_0x5_0_1_kvn", "Tint", {1, 0.5, 0, 1});
    ASSERT_TRUE(fx.load());
    const GLuint input = solid_texture(4, 4, {0, 0, 0, 255});
    // The default's green of 0.5 becomes 128 in a byte.
    EXPECT_TRUE(kvn_test::near_rgba(centre_of(pass(nullptr, input, clip_a)), {255, 128, 0, 255}, 2));

    // The effect hands out a plain widget, and the cast gives null if it is not a picker, hence
    // the assertion before its use.
    auto* picker = dynamic_cast<kvn_colorpicker*>(fx.get_colour_widget(owner(clip_b), 0).get());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->get_name(), "Tint");
    picker->set_colour(0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_TRUE(kvn_test::near_rgba(centre_of(pass(nullptr, input, clip_b)), {0, 0, 255, 255}, 2));
    // Clip A is drawn again after clip B's blue, so a colour left over from the previous pass
    // would show.
    EXPECT_TRUE(kvn_test::near_rgba(centre_of(pass(nullptr, input, clip_a)), {255, 128, 0, 255}, 2));
}

// A pass displays what the previous pass of the same owner stored, so a value appears one pass
// late. Each clip therefore needs a first pass to fill its buffer before the colours are compared.
TEST_F(effectbase_test, EachOwnerAccumulatesInItsOwnBuffers) {
    // The output shows what the buffer held; the buffer takes the slider.
    test_effect& fx = make_effect(fragment_head +
                                  "uniform sampler2D kvn_accum_buffer_0_kvn;\n"
                                  "uniform float kvn_vertslider_Amount_0_1_0x25_kvn;\n"
                                  "void main() {\n"
                                  "    gl_FragData[0] = texture2D(kvn_accum_buffer_0_kvn, gl_TexCoord[0].st);\n"
                                  "    gl_FragData[1] = vec4(kvn_vertslider_Amount_0_1_0x25_kvn, 0, 0, 1);\n"
                                  "}\n");
    // Output 0 is the visible picture, so accumulation buffer 0 is written through gl_FragData[1],
    // and buffer 1 would be written through gl_FragData[2].
    fx.add_accumulation(0);
    add_amount_slider(fx);
    ASSERT_TRUE(fx.load());
    const GLuint input = solid_texture(4, 4, {0, 0, 0, 255});
    fx.get_parameter_widget(owner(clip_a), 0)->setValue(0.8f);

    // Both clips fill their buffers before either is read. With one shared buffer, clip A would
    // then show clip B's 64 instead of its own 204.
    for (kvn_clip* clip : {clip_a, clip_b}) ASSERT_NE(pass(nullptr, input, clip), 0u);
    EXPECT_TRUE(kvn_test::near_rgba(centre_of(pass(nullptr, input, clip_a)), {204, 0, 0, 255}, 2));
    EXPECT_TRUE(kvn_test::near_rgba(centre_of(pass(nullptr, input, clip_b)), {64, 0, 0, 255}, 2));

    // A reference to the effect's own map, so the detaching and dropping below show in it without
    // fetching it again.
    const auto& kept = fx.get_textures()[0].owner_textures;
    ASSERT_EQ(kept.size(), 2u);
    // The texture's number is copied so that it can be compared after the other owner is detached:
    // clip B must keep the same texture, not receive a new one.
    const GLuint b_buffer = kept.at(clip_b)[0];
    fx.detach_owner(owner(clip_a));
    EXPECT_EQ(kept.count(clip_a), 0u);
    EXPECT_EQ(kept.at(clip_b)[0], b_buffer);
    EXPECT_TRUE(kvn_test::near_rgba(centre_of(pass(nullptr, input, clip_b)), {64, 0, 0, 255}, 2));
    // Dropping the owner returns its buffers as well.
    fx.drop_owner_parameters(owner(clip_b));
    EXPECT_TRUE(kept.empty());
}

// Owners' buffers are kept under the clip's address, so a new clip at a dead clip's address could
// be mistaken for it. The test forces that situation and checks both the buffer and the slider.
TEST_F(effectbase_test, AnOwnerBornWhereADeadOneWasGetsNothingOfIts) {
    test_effect& fx = make_effect(fragment_head +
                                  "uniform sampler2D kvn_accum_buffer_0_kvn;\n"
                                  "uniform float kvn_vertslider_Amount_0_1_0x25_kvn;\n"
                                  "void main() {\n"
                                  "    gl_FragData[0] = texture2D(kvn_accum_buffer_0_kvn, gl_TexCoord[0].st);\n"
                                  "    gl_FragData[1] = vec4(kvn_vertslider_Amount_0_1_0x25_kvn, 0, 0, 1);\n"
                                  "}\n");
    fx.add_accumulation(0);
    add_amount_slider(fx);
    ASSERT_TRUE(fx.load());
    const GLuint input = solid_texture(4, 4, {0, 0, 0, 255});
    // Two clips, one after the other, in the same place.
    void* place = ::operator new(sizeof(kvn_clip));
    // Constructing in memory obtained beforehand guarantees that the second clip gets the same
    // address, which two ordinary allocations would not.
    auto* dying = new (place) kvn_clip(services);
    const kvn_wptr<kvn_widget> old_slider = fx.get_parameter_widget(owner(dying), 0);
    old_slider->setValue(0.8f);
    // After these passes the dying clip's buffer holds red 0.8, which would show as 204 if the
    // next clip inherited it.
    ASSERT_NE(pass(nullptr, input, dying), 0u);
    ASSERT_NE(pass(nullptr, input, dying), 0u);
    // It dies without dropping its parameters.
    dying->~kvn_clip();
    auto* born = new (place) kvn_clip(services);
    // A reference taken from the new clip, as one taken from the dead clip would not stand for it
    // although the addresses are equal.
    const kvn_wptr<kvn_widget> born_ref = owner(born);

    // The newcomer's first pass reads an empty buffer, not the dead
    // owner's 0.8 (even when the pool hands it the same texture), and its
    // own slider starts at the default; the dead owner's slider is gone.
    const GLuint first = pass(nullptr, input, born);
    ASSERT_NE(first, 0u);
    // All four channels are zero, alpha included, because an empty buffer is copied to the output;
    // anything stored by a pass would have alpha 1.
    EXPECT_TRUE(kvn_test::near_rgba(centre_of(first), {0, 0, 0, 0}, 2));
    EXPECT_FALSE(old_slider);
    EXPECT_FLOAT_EQ(fx.get_parameter_widget(born_ref, 0)->get_value(), 0.25f);
    // The second pass shows what the newcomer's first one stored, its default 0.25, which makes
    // 64.
    EXPECT_TRUE(kvn_test::near_rgba(centre_of(pass(nullptr, input, born)), {64, 0, 0, 255}, 2));

    // The parameters are dropped while the clip is still alive. The destructor is then called by
    // hand, since the memory was obtained separately and is released separately.
    fx.drop_owner_parameters(born_ref);
    born->~kvn_clip();
    ::operator delete(place);
}

// The stored red never reaches 2, so step() gives 0 and the output is plain green wherever the
// pass draws. Reading the buffer serves only to keep its sampler in the compiled shader.
TEST_F(effectbase_test, AnAccumulationBufferFollowsThePassSize) {
    // A buffer kept at the old size would clip the new, larger pass.
    test_effect& fx = make_effect(fragment_head +
                                  "uniform sampler2D kvn_accum_buffer_0_kvn;\n"
                                  "void main() {\n"
                                  "    vec4 kept = texture2D(kvn_accum_buffer_0_kvn, vec2(0));\n"
                                  "    gl_FragData[0] = vec4(step(2.0, kept.r), 1, 0, 1);\n"
                                  "    gl_FragData[1] = vec4(1);\n"
                                  "}\n");
    fx.add_accumulation(0);
    ASSERT_TRUE(fx.load());
    const GLuint input = solid_texture(4, 4, {0, 0, 0, 255});
    // The first pass creates the buffer at 2 x 2, and the next asks for 8 x 6 with the same owner.
    ASSERT_NE(pass(nullptr, input, clip_a, 2, 2), 0u);
    const GLuint out = pass(nullptr, input, clip_a, 8, 6);
    ASSERT_NE(out, 0u);
    const bytes pixels = kvn_test::read_texture(out, 8, 6);
    // Pixel (7, 5) is the far corner, well outside the old 2 x 2 area, so green there means that
    // the whole new size was drawn.
    EXPECT_TRUE(kvn_test::near_rgba(kvn_test::pixel_at(pixels, 8, 7, 5), {0, 255, 0, 255}, 2));
    EXPECT_EQ(pooled_texture_size(GL_TEXTURE_2D, fx.get_textures()[0].owner_textures.at(clip_a)[0]),
              (std::pair<int, int>{8, 6}));
}

// An effect that goes away has to give up both things it keeps for an owner: the widgets are
// deleted, while the textures return to the pool for others to use.
TEST_F(effectbase_test, AReplacedEffectDeletesItsWidgetsAndReturnsItsBuffers) {
    test_effect& fx = make_effect(fragment_head +
                                  "uniform sampler2D kvn_accum_buffer_1_kvn;\n"
                                  "void main() {\n"
                                  "    gl_FragData[0] = texture2D(kvn_accum_buffer_1_kvn, gl_TexCoord[0].st);\n"
                                  "    gl_FragData[2] = vec4(1);\n"
                                  "}\n");
    fx.add_accumulation(1);
    // The fragment does not declare this uniform. A missing parameter does not refuse the pass,
    // and its widget still exists, which is all that is needed here.
    add_amount_slider(fx);
    ASSERT_TRUE(fx.load());
    ASSERT_NE(pass(nullptr, solid_texture(4, 4, {0, 0, 0, 255}), clip_a, 6, 5), 0u);
    const kvn_wptr<kvn_widget> slider = fx.get_parameter_widget(owner(clip_a), 0);
    // Index 1 because the effect was given accumulation buffer 1, the one written through
    // gl_FragData[2].
    const GLuint buffer = fx.get_textures()[0].owner_textures.at(clip_a)[1];
    ASSERT_NE(buffer, 0u);

    // This destroys the object that fx refers to, so from here on only the weak pointer and the
    // copied texture number may be used.
    effect.reset();
    EXPECT_FALSE(slider);
    // The buffer is free again: the next texture of its description is it.
    EXPECT_EQ(acquire_pooled_texture(6, 5, kvn_texture_usage::kept, kvn_texture_kind::uncompressed, GL_BGRA), buffer);
}

// The picture is split into four vertical strips, one for each sampler, so a texture on the wrong
// unit shows as a wrong colour in its strip.
TEST_F(effectbase_test, TexturesGoOnUnitsInDeclarationOrder) {
    // Four units side by side: the file picture, the master output three
    // frames ago, the input texture and an output the environment lacks.
    test_effect& fx = make_effect(fragment_head +
                                  "uniform sampler2D kvn_tex_noise_png_kvn;\n"
                                  "uniform sampler2D kvn_tex_render_minus_3_kvn;\n"
                                  "uniform sampler2D kvn_tex_plus_0_kvn;\n"
                                  "uniform sampler2D kvn_tex_render_plus_0_kvn;\n"
                                  "void main() {\n"
                                  "    vec2 uv = gl_TexCoord[0].st;\n"
                                  "    if (uv.x < 0.25) gl_FragColor = texture2D(kvn_tex_noise_png_kvn, uv);\n"
                                  "    else if (uv.x < 0.5) gl_FragColor = texture2D(kvn_tex_render_minus_3_kvn, uv);\n"
                                  "    else if (uv.x < 0.75) gl_FragColor = texture2D(kvn_tex_plus_0_kvn, uv);\n"
                                  "    else gl_FragColor = texture2D(kvn_tex_render_plus_0_kvn, uv);\n"
                                  "}\n");
    texture_media picture({solid_texture(2, 2, {250, 0, 0, 255})}, 2, 2);
    // The same offset 0 means different sources depending on what it comes with: a picture given
    // here, the environment's output for a "render" name, and the input texture for a plain one.
    fx.add_texture("kvn_tex_noise_png_kvn", 0, &picture);
    fx.add_texture("kvn_tex_render_minus_3_kvn", -3);
    fx.add_texture("kvn_tex_plus_0_kvn", 0);
    fx.add_texture("kvn_tex_render_plus_0_kvn", 0);
    ASSERT_TRUE(fx.load());
    // Only the output three frames back is supplied; the current one, offset 0, stays missing on
    // purpose for the fourth strip.
    environment.outputs[-3] = solid_texture(3, 3, {0, 250, 0, 255});

    const GLuint out = pass(nullptr, solid_texture(5, 1, {0, 0, 250, 255}), master, 8, 2);
    ASSERT_NE(out, 0u);
    const bytes pixels = kvn_test::read_texture(out, 8, 2);
    // At a width of 8, the centres of pixels 0, 3, 5 and 7 lie at about 0.06, 0.44, 0.69 and 0.94,
    // one in each strip.
    EXPECT_TRUE(kvn_test::near_rgba(kvn_test::pixel_at(pixels, 8, 0, 1), {250, 0, 0, 255}, 2));
    EXPECT_TRUE(kvn_test::near_rgba(kvn_test::pixel_at(pixels, 8, 3, 1), {0, 250, 0, 255}, 2));
    EXPECT_TRUE(kvn_test::near_rgba(kvn_test::pixel_at(pixels, 8, 5, 1), {0, 0, 250, 255}, 2));
    EXPECT_TRUE(kvn_test::near_rgba(kvn_test::pixel_at(pixels, 8, 7, 1), {0, 0, 0, 0}, 2));
    // Every source has a different size, so the list identifies them and their order as well. The
    // missing output counts as 1 x 1 and reads as transparent black.
    EXPECT_EQ(fx.get_texture_sizes(), (std::vector<std::pair<int, int>>{{2, 2}, {3, 3}, {5, 1}, {1, 1}}));
}

// The frame fetched is the clip's current frame plus the texture's offset: at frame 2, offset -1
// fetches frame 1 with level 60, and offset 2 fetches frame 4 with level 210.
TEST_F(effectbase_test, MediaFramesAtTheClipsFramePlusTheOffset) {
    test_effect& fx = make_effect(fragment_head +
                                  "uniform sampler2D kvn_tex_minus_1_kvn;\n"
                                  "uniform sampler2D kvn_tex_plus_2_kvn;\n"
                                  "void main() {\n"
                                  "    vec2 uv = gl_TexCoord[0].st;\n"
                                  "    gl_FragColor = uv.x < 0.5 ? texture2D(kvn_tex_minus_1_kvn, uv)\n"
                                  "                              : texture2D(kvn_tex_plus_2_kvn, uv);\n"
                                  "}\n");
    fx.add_texture("kvn_tex_minus_1_kvn", -1);
    fx.add_texture("kvn_tex_plus_2_kvn", 2);
    ASSERT_TRUE(fx.load());
    std::vector<GLuint> frames;
    // The levels are 50 apart, far more than the tolerance of 2, so a red value identifies its
    // frame beyond doubt.
    for (unsigned char level : {10, 60, 110, 160, 210}) frames.push_back(solid_texture(2, 2, {level, 0, 0, 255}));
    texture_media& movie = show_frames(clip_a, frames, 2, 2, 2.0f);

    const GLuint out = pass(&movie, 0, clip_a, 4, 2);
    ASSERT_NE(out, 0u);
    const bytes pixels = kvn_test::read_texture(out, 4, 2);
    EXPECT_TRUE(kvn_test::near_rgba(kvn_test::pixel_at(pixels, 4, 0, 0), {60, 0, 0, 255}, 2));
    EXPECT_TRUE(kvn_test::near_rgba(kvn_test::pixel_at(pixels, 4, 3, 0), {210, 0, 0, 255}, 2));
    // Each request records the frame number and the offset it came from, in the order in which the
    // textures were added.
    EXPECT_EQ(movie.asked, (std::vector<std::pair<unsigned, int>>{{1, -1}, {4, 2}}));

    // An owner without frames of its own leaves the units unbound and still
    // draws; a frame that is not ready refuses the pass.
    movie.asked.clear();
    // The movie is passed, but master is not a clip showing it, so no frame is requested and the
    // pass still returns a texture.
    EXPECT_NE(pass(&movie, 0, master), 0u);
    EXPECT_TRUE(movie.asked.empty());
    // Texture 0 stands for a frame that is not ready. Frame 4 is the one that offset 2 asks for,
    // so the pass gives up and returns 0.
    movie.textures[4] = 0;
    EXPECT_EQ(pass(&movie, 0, clip_a), 0u);
}

// A throwing frame is treated differently from one that is not ready: the pass goes on with black
// in its place.
TEST_F(effectbase_test, AFrameThatThrowsLeavesItsUnitBlack) {
    test_effect& fx = make_effect(fragment_head +
                                  "uniform sampler2D kvn_tex_plus_0_kvn;\n"
                                  "void main() { gl_FragColor = texture2D(kvn_tex_plus_0_kvn, gl_TexCoord[0].st) "
                                  "+ vec4(0, 0, 0.5, 0); }\n");
    fx.add_texture("kvn_tex_plus_0_kvn", 0);
    ASSERT_TRUE(fx.load());
    texture_media& movie = show_frames(clip_a, {solid_texture(2, 2, {200, 200, 0, 255})}, 2, 2);
    // The frame itself has red and green at 200, so either of them in the output would mean that
    // it was used after all.
    movie.throwing = true;

    for (int frame = 0; frame < 3; ++frame) {
        const GLuint out = pass(&movie, 0, clip_a);
        ASSERT_NE(out, 0u);
        // Only the shader's constant blue of 0.5 is left, which makes 128. The shader adds no
        // alpha, so the 255 comes from the black texture, which is opaque.
        EXPECT_TRUE(kvn_test::near_rgba(centre_of(out), {0, 0, 128, 255}, 2));
    }
    // Logged once, not every frame.
    EXPECT_EQ(logged("frame decoder gone"), 1);

    // A picture of the pack that throws is black as well.
    test_effect& picture_fx = make_effect(fragment_head +
                                          "uniform sampler2D kvn_tex_noise_png_kvn;\n"
                                          "void main() { gl_FragColor = texture2D(kvn_tex_noise_png_kvn, vec2(0.5)) "
                                          "+ vec4(0, 0.5, 0, 0); }\n");
    // The same throwing media now serves as the pack's picture, so the failure comes from the
    // texture's own source while the pass itself has no media.
    picture_fx.add_texture("kvn_tex_noise_png_kvn", 0, &movie);
    ASSERT_TRUE(picture_fx.load());
    const GLuint out = pass(nullptr, solid_texture(2, 2, {0, 0, 0, 255}), master);
    ASSERT_NE(out, 0u);
    // Green is 128 from the constant alone, the same check as above in another channel.
    EXPECT_TRUE(kvn_test::near_rgba(centre_of(out), {0, 128, 0, 255}, 2));
}

TEST_F(effectbase_test, TenTexturesOnEightUnitsBindTheFirstEight) {
    // Lowers the limit that the effect sees to eight units, so the case does not depend on the
    // graphics card running the test.
    gl_shadow().max_texture_coords = 8;
    std::string fragment = fragment_head;
    std::string sum = "vec4(0)";
    for (int i = 0; i < 10; ++i) {
        fragment += "uniform sampler2D kvn_tex_plus_" + std::to_string(i) + "_kvn;\n";
        // All ten samplers take part in the sum, because one that the compiler dropped would
        // refuse the pass and hide what is tested here.
        sum += " + texture2D(kvn_tex_plus_" + std::to_string(i) + "_kvn, vec2(0.5)) * 0.01";
    }
    test_effect& fx = make_effect(fragment + "void main() { gl_FragColor = " + sum + "; }\n");
    for (int i = 0; i < 10; ++i) fx.add_texture(wxString::Format("kvn_tex_plus_%d_kvn", i), i);
    ASSERT_TRUE(fx.load());

    EXPECT_NE(pass(nullptr, solid_texture(4, 4, {255, 255, 255, 255}), master), 0u);
    // Textures beyond the last unit are left out without refusing the pass, so sizes exist for the
    // eight that were bound.
    EXPECT_EQ(fx.get_texture_sizes().size(), 8u);
}

TEST_F(effectbase_test, RemovedUniformsLogOrRefuse) {
    // The compiler drops what main does not read: a parameter or built-in
    // is logged and the pass draws; a texture refuses the pass, with
    // program 0 and the black texture left bound.
    test_effect& fx = make_effect(fragment_head +
                                  "uniform float kvn_vertslider_Amount_0_1_0x25_kvn;\n"
                                  "uniform float kvn_millis_kvn;\n"
                                  "void main() { gl_FragColor = vec4(0, 1, 0, 1); }\n");
    // Neither this slider nor the built-in below is read by main, so both are missing from the
    // compiled shader.
    add_amount_slider(fx);
    fx.add_builtin("kvn_millis_kvn", t_kvn_effect_builtin::millis);
    ASSERT_TRUE(fx.load());
    const GLuint input = solid_texture(4, 4, {0, 0, 0, 255});
    EXPECT_TRUE(kvn_test::near_rgba(centre_of(pass(nullptr, input, clip_a)), {0, 255, 0, 255}, 2));
    // The single pass so far must have logged each missing name exactly once.
    EXPECT_EQ(logged("shader corrupt: (param not found in compiled shader) Tester "
                     "kvn_vertslider_Amount_0_1_0x25_kvn"),
              1);
    EXPECT_EQ(logged("shader corrupt: (uniform not found in compiled shader / possibly unused) Tester "
                     "kvn_millis_kvn"),
              1);

    // Added after loading, so the compiled shader cannot contain this sampler.
    fx.add_texture("kvn_tex_plus_0_kvn", 0);
    EXPECT_EQ(pass(nullptr, input, clip_a), 0u);
    // bind_uniforms() is called directly from here, because the GL state it leaves after a refusal
    // has to be read before unbind(). Unit 0 is made active first so that the binding is read from
    // a known unit.
    glActiveTexture(GL_TEXTURE0);
    EXPECT_FALSE(fx.bind_uniforms(nullptr, input, owner(clip_a), {4, 4}));
    // Starting from -1 means that a query which wrote nothing could not pass for program 0.
    GLint program = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(program, 0);
    EXPECT_EQ(bound_2d(), blacktex());
    fx.unbind();
    // Nothing to read and no owner refuse the pass as well.
    EXPECT_EQ(pass(nullptr, 0, clip_a), 0u);
    // Here the input texture is valid and the owner is empty, so the refusal can only be due to
    // the owner.
    EXPECT_FALSE(fx.bind_uniforms(nullptr, input, {}, {4, 4}));
}

// One built-in value and the number it should give, either for a clip playing a media or for the
// master output with an input texture.
struct builtin_case {
    const char* word;
    // This number selects the value that is fed, while the word only forms the uniform's name, so
    // each row has to keep the two in agreement.
    int builtin;
    bool with_media;  // a clip at frame 3 of 5 frames of 6 x 2, else the master output on a 7 x 3 input
    // The value before the division by 255. It has to lie between 0 and 255 to survive being
    // stored in a colour byte.
    float expected;
};

// effectbase_test is already a googletest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class BuiltinValues : public effectbase_test, public ::testing::WithParamInterface<builtin_case> {};

TEST_P(BuiltinValues, FeedTheirValue) {
    // The value comes out as red, scaled by 1/255.
    const builtin_case& row = GetParam();
    const std::string name = std::string("kvn_") + row.word + "_kvn";
    // The texture's green is read only to keep the sampler in the compiled shader, since a dropped
    // texture would refuse the pass.
    test_effect& fx = make_effect(fragment_head + "uniform sampler2D kvn_tex_plus_0_kvn;\nuniform float " + name +
                                  ";\nvoid main() { gl_FragColor = vec4(" + name +
                                  " / 255.0, texture2D(kvn_tex_plus_0_kvn, vec2(0.5)).g, 0, 1); }\n");
    fx.add_texture("kvn_tex_plus_0_kvn", 0);
    fx.add_builtin(wxString::FromUTF8(name), row.builtin);
    ASSERT_TRUE(fx.load());
    // The surroundings are fixed before the pass: millis reads this 77, outputLuminance1x1 reads
    // the 40, and framecounterenvironment expects 101 after the single advance.
    kvn_shell::set_engine_time(77.0);
    kvn_shell::advance_frame_counter();
    environment.luminance = 40.0f;

    GLuint out = 0;
    if (row.with_media) {
        // One texture repeated five times is enough, as only the number of frames, their size and
        // the clip's position matter here.
        std::vector<GLuint> frames(5, solid_texture(6, 2, {0, 0, 0, 255}));
        texture_media& movie = show_frames(clip_a, frames, 6, 2, 3.0f);
        out = pass(&movie, 0, clip_a);
    } else {
        out = pass(nullptr, solid_texture(7, 3, {0, 0, 0, 255}), master);
    }
    ASSERT_NE(out, 0u);
    // The red byte is the value itself: 77 / 255 is written and read back as 77, give or take one
    // for rounding.
    EXPECT_NEAR(centre_of(out)[0], row.expected, 1.0) << row.word;
}

// Words that depend on a media appear twice. Without one, framenumber and footageframelength are 0
// and the footage size is that of the 7 x 3 input. The viewport rows expect 16 and 8, the size a
// pass has when none is given.
INSTANTIATE_TEST_SUITE_P(
    Words, BuiltinValues,
    ::testing::Values(builtin_case{"millis", 1, true, 77}, builtin_case{"maxU", 2, false, 1},
                      builtin_case{"reciprocalV", 5, true, 1}, builtin_case{"framenumber", 6, true, 3},
                      builtin_case{"framenumber", 6, false, 0}, builtin_case{"footagesizeX", 7, true, 6},
                      builtin_case{"footagesizeX", 7, false, 7}, builtin_case{"footagesizeY", 8, true, 2},
                      builtin_case{"footagesizeY", 8, false, 3}, builtin_case{"footageframelength", 9, true, 5},
                      builtin_case{"footageframelength", 9, false, 0}, builtin_case{"viewportsizeX", 10, false, 16},
                      builtin_case{"viewportsizeY", 11, true, 8}, builtin_case{"outputLuminance1x1", 12, false, 40},
                      builtin_case{"framecounterenvironment", 13, false, 101}),
    [](const ::testing::TestParamInfo<builtin_case>& info) {
        // The index keeps the names unique even if a row is repeated; the first one becomes
        // "millis_media_0".
        return std::string(info.param.word) + (info.param.with_media ? "_media" : "_input") + "_" +
               std::to_string(info.index);
    });

}  // namespace
