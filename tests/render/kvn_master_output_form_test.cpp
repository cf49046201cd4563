// The master output's part of the show ("RenderOutput") and its remote
// addresses below /kvn/render.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/desktop/kvn_toolkit_dialogs.h"
#include "kvn_master_output_fixture.h"
#include "render/effects/kvn_effectmanager_fixture.h"
#include "render/kvn_effectmanager.h"
#include "support/kvn_fixed_effect_environment.h"
#include "support/kvn_test_env.h"

namespace {

using namespace kvn_master_output_test;

// Checks how the master output is saved and how remote addresses reach its widgets. Some tests use
// a fake effect renderer with fixed names and widgets, the others the real effect manager on a
// pack written into a temporary folder. The round trips set values, write them to an XML element,
// change them, load the element and compare. The effect renderer has to be in place before the
// master output is built and has to outlive it, since the master output calls it while being
// destroyed.
class MasterOutputForm : public master_output_test {
protected:
    void SetUp() override {
        master_output_test::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check the
        // set-up would go on with a half-built fixture.
        if (HasFatalFailure()) return;
        effects.names->Add("fx");
        effects.names->Add("glow");
        for (int i = 0; i < 3; ++i) effects.parameters.push_back(std::make_unique<kvn_slider>());
        effects.colour = std::make_unique<kvn_colorpicker>();
        use_effects(&effects);
        make_render(1);
    }
    // Selects the name on the combo, then sends the master output the notification whose first
    // number, effect_index, says which widget it comes from.
    void choose_effect(const wxString& name) {
        render->effect.set_selection_by_text(name);
        render->receive_notification({static_cast<float>(kvn_render::effect_index), 0.0f, 0.0f, 1.0f});
    }
    fake_effects effects;
};

// Each slider gets a value of its own, so two sliders stored or loaded in swapped places would
// fail the comparison.
TEST_F(MasterOutputForm, RenderOutputRoundTripsInItsOrder) {
    kvn_render& r = *render;
    r.Opacity.setValue(0.25f);
    r.Scale.setValue(0.4f);
    r.ScaleXY.setValue(0.3f);
    r.Rotation.setValue(0.125f);
    r.TranslationX.setValue(0.6f);
    r.TranslationY.setValue(0.7f);
    choose_effect("glow");
    ASSERT_EQ(r.get_final_effect_name(), "glow");

    TiXmlElement parent("Show");
    r.store_xml(&parent);
    const TiXmlElement* stored = parent.FirstChildElement("RenderOutput");
    ASSERT_NE(stored, nullptr);
    std::vector<std::string> order;
    for (const TiXmlElement* child = stored->FirstChildElement(); child; child = child->NextSiblingElement())
        order.push_back(child->Value());
    // Eight children are required but only the first seven names are compared; the assertion also
    // keeps begin() + 7 inside the vector.
    ASSERT_EQ(order.size(), 8u);
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 7),
              (std::vector<std::string>{"slider_opacity", "slider_scale", "slider_scaleratio", "slider_rotation",
                                        "slider_translationX", "slider_translationY", "FinalFX"}));
    EXPECT_STREQ(stored->FirstChildElement("FinalFX")->Attribute("name"), "glow");

    r.reset_transform();
    // Another effect is chosen before loading, so finding glow afterwards proves that load_xml
    // brought it back.
    choose_effect("fx");
    r.load_xml(stored, 0);
    EXPECT_FLOAT_EQ(r.Opacity.get_value(), 0.25f);
    EXPECT_FLOAT_EQ(r.Scale.get_value(), 0.4f);
    EXPECT_FLOAT_EQ(r.ScaleXY.get_value(), 0.3f);
    EXPECT_FLOAT_EQ(r.Rotation.get_value(), 0.125f);
    EXPECT_FLOAT_EQ(r.TranslationX.get_value(), 0.6f);
    EXPECT_FLOAT_EQ(r.TranslationY.get_value(), 0.7f);
    EXPECT_EQ(r.get_final_effect_name(), "glow");
    EXPECT_EQ(r.effect.get_text(), "glow");
}

// The current effect is fx rather than none, so keeping it can be told apart from clearing it. The
// fake knows fx and glow, and Glow differs from glow by case alone.
TEST_F(MasterOutputForm, AnUnknownFinalEffectKeepsTheCurrentOne) {
    choose_effect("fx");
    TiXmlElement stored("RenderOutput");
    TiXmlElement fx("FinalFX");
    fx.SetAttribute("name", "Glow");  // names match exactly
    stored.InsertEndChild(fx);
    render->load_xml(&stored, 0);
    EXPECT_EQ(render->get_final_effect_name(), "fx");
    EXPECT_FLOAT_EQ(render->Opacity.get_value(), 1.0f) << "missing sliders stay";
}

TEST_F(MasterOutputForm, ResetRestoresTheTransformDefaults) {
    render->Scale.setValue(0.9f);
    render->Rotation.setValue(0.5f);
    render->receive_notification({static_cast<float>(kvn_render::reset_index), 0.0f, 0.0f, 1.0f});
    EXPECT_FLOAT_EQ(render->Scale.get_value(), 0.2f);
    EXPECT_FLOAT_EQ(render->Rotation.get_value(), 0.0f);
}

TEST_F(MasterOutputForm, AddressesBelowRenderResolve) {
    // The fake hands out parameters and a colour picker only under the name fx, so the effect
    // addresses in the table need this choice.
    choose_effect("fx");
    struct address_case {
        const char* address;
        kvn_widget* want;
    };
    // A null target means the address must name nothing. Numbers in effect addresses count from 1,
    // so param/2 is parameters[1] and color/1 is the picker at index 0; Green is its slider 1,
    // while the short r is no channel name.
    const address_case cases[] = {
        {"/kvn/render", render.get()},
        {"/kvn/render/Opacity", &render->Opacity},
        {"/kvn/render/Scale", &render->Scale},
        {"/kvn/render/ScaleXY", &render->ScaleXY},
        {"/kvn/render/TranslationX", &render->TranslationX},
        {"/kvn/render/TranslationY", &render->TranslationY},
        {"/kvn/render/Rotation", &render->Rotation},
        {"/kvn/render/effect", &render->effect},
        {"/kvn/render/Reset", &render->Reset},
        {"/kvn/render/Runtime", &render->Runtime},
        {"/kvn/render/effect/1/param/2", effects.parameters[1].get()},
        {"/kvn/render/effect/1/param/9", nullptr},
        {"/kvn/render/effect/param", nullptr},  // too few tokens
        {"/kvn/render/effect/1/color/1/Green", &effects.colour->slider(1)},
        {"/kvn/render/effect/1/color/1/r", nullptr},
        {"/kvn/render/effect/1/color/2/Red", nullptr},
        {"/kvn/render/effect/1/color/1", nullptr},
        {"/kvn/render/effect/1/other/1", nullptr},
        {"/kvn/render/Opacity/more/tokens/here", nullptr},
        {"/kvn/render/nothing", nullptr},
        // The whole address keeps its case, the words below it need not;
        // the effect's words keep theirs.
        {"/kvn/Render", nullptr},
        {"/kvn/Render/Opacity", &render->Opacity},
        {"/kvn/render/EFFECT/1/param/2", nullptr},
    };
    for (const address_case& c : cases) {
        EXPECT_EQ(registry->resolve_address(c.address).target(), c.want) << c.address;
    }
}

// The bare address resolves to the master output itself, which takes the value as its opacity:
// 0.35 comes back from both getters.
TEST_F(MasterOutputForm, AValueSentToTheMasterOutputSetsTheOpacity) {
    registry->resolve_address("/kvn/render")->setValue(0.35f);
    EXPECT_FLOAT_EQ(render->get_opacity(), 0.35f);
    EXPECT_FLOAT_EQ(render->get_value(), 0.35f);
}

TEST_F(MasterOutputForm, DestructionDropsTheEffectParametersItOwns) {
    render.reset();
    // The fake counts calls to drop_owner_parameters, so 1 means the destructor asked exactly
    // once. TearDown resets the pointer again, which does nothing on an empty one.
    EXPECT_EQ(effects.dropped, 1);
    EXPECT_FALSE(registry->resolve_address("/kvn/render/Opacity")) << "its addresses name nothing";
}

// The master output on the program's effect manager, whose effects folder
// holds the pack "Tint" (written here): a slider Gain and a colour control.
class MasterOutputFinalEffect : public master_output_test {
protected:
    void SetUp() override {
        master_output_test::SetUp();
        if (HasFatalFailure()) return;
        const std::filesystem::path folder = home.root() / "effects";
        kvn_effectmanager_test::write_pack(
            folder / "Tint.fxpack",
            {{"effects/pass.kvv", kvn_effectmanager_test::pass_vertex}, {"effects/pass.kvf", tint_fragment}});
        environment.size = render_size;
        effects = std::make_unique<kvn_effectmanager>(wxString::FromUTF8(folder.string()) + "/", environment, dialogs,
                                                      render_services.config());
        use_effects(effects.get());
        render_services.library = effects.get();
    }
    // The order matters: the master output goes first because its destructor calls the effect
    // renderer, then the services' pointers are cleared, and only then is the manager destroyed.
    // The base TearDown must not find the clips' services pointing at destroyed effects.
    void TearDown() override {
        render.reset();
        use_effects(nullptr);
        render_services.library = nullptr;
        effects.reset();
        master_output_test::TearDown();
    }

    // The master output's parameter widget of Tint at index (0 Gain, 1 the colour).
    kvn_widget& parameter(int index) {
        // The lookup names the current master output as the owner on every call, so after render
        // is replaced the same index gives the new one's widget.
        const kvn_wptr<kvn_widget> widget =
            effects->get_parameter_widgets("Tint", kvn_wptr<kvn_widget>(render.get()), index);
        if (!widget) throw std::runtime_error("Tint has no parameter " + std::to_string(index));
        return *widget;
    }
    kvn_colorpicker& tint() {
        auto* picker = dynamic_cast<kvn_colorpicker*>(&parameter(1));
        if (!picker) throw std::runtime_error("Tint's second parameter is no colour control");
        return *picker;
    }

    // Multiplies the input picture by Gain and by the Tint colour. Gain is declared before Tint,
    // the same order in which parameter() numbers them.
    static constexpr const char* tint_fragment =
        "#version 130\nuniform sampler2D kvn_tex_plus_0_kvn;\n"
        "uniform float kvn_vertslider_Gain_0_1_1_kvn;\n"
        "uniform vec4 kvn_colorcontrol_Tint_1_0x5_0_1_kvn;\n"
        "void main() { gl_FragColor = texture2D(kvn_tex_plus_0_kvn, gl_TexCoord[0].st)"
        " * kvn_vertslider_Gain_0_1_1_kvn * kvn_colorcontrol_Tint_1_0x5_0_1_kvn; }\n";

    kvn_test::temp_home home;
    kvn_test::fixed_effect_environment environment;
    kvn_toolkit_dialogs dialogs;
    std::unique_ptr<kvn_effectmanager> effects;
};

// A saved show brings the final effect back with its slider and colour
// values, also into a master output that never had them (the next run).
TEST_F(MasterOutputFinalEffect, ParameterValuesComeBackWithTheSavedShow) {
    make_render(1);
    render->effect.set_selection_by_text("Tint");
    render->receive_notification({static_cast<float>(kvn_render::effect_index), 0.0f, 0.0f, 1.0f});
    ASSERT_EQ(render->get_final_effect_name(), "Tint");
    parameter(0).setValue(0.3f);
    tint().set_colour(0.2f, 0.6f, 0.9f, 1.0f);

    TiXmlElement show("Show");
    render->store_xml(&show);
    const TiXmlElement* stored = show.FirstChildElement("RenderOutput");
    ASSERT_NE(stored, nullptr);
    const TiXmlElement* final_fx = stored->FirstChildElement("FinalFX");
    ASSERT_NE(final_fx, nullptr);
    std::vector<std::string> children;
    for (const TiXmlElement* child = final_fx->FirstChildElement(); child; child = child->NextSiblingElement())
        children.push_back(child->Value());
    ASSERT_EQ(children.size(), 2u) << "one element per parameter, in parameter order";
    EXPECT_EQ(children[1], "ColorPicker");

    // The values changed after saving come back from the show ...
    parameter(0).setValue(0.9f);
    // Green goes from 0.6 to 0.0 and the slider from 0.3 to 0.9, far beyond the tolerances below,
    // so a load that did nothing would be noticed.
    tint().set_colour(1.0f, 0.0f, 0.0f, 1.0f);
    render->load_xml(stored, 0);
    EXPECT_NEAR(parameter(0).get_value(), 0.3f, 1e-5f);
    EXPECT_NEAR(tint().get_colour()[1], 0.6f, 1e-3f);

    // ... and a new master output takes the effect and its values.
    render.reset();
    // The element behind stored belongs to show, which is still alive, so it can be loaded into
    // the second master output as in a later run.
    make_render(1);
    ASSERT_EQ(render->get_final_effect_name(), kvn_render::no_effect_name());
    render->load_xml(stored, 0);
    EXPECT_EQ(render->get_final_effect_name(), "Tint");
    EXPECT_EQ(render->effect.get_text(), "Tint");
    EXPECT_NEAR(parameter(0).get_value(), 0.3f, 1e-5f);
    const std::array<float, 4> colour = tint().get_colour();
    EXPECT_NEAR(colour[0], 0.2f, 1e-3f);
    EXPECT_NEAR(colour[1], 0.6f, 1e-3f);
    EXPECT_NEAR(colour[2], 0.9f, 1e-3f);
    // Address number 1 is index 0, and comparing pointers shows that the address finds the new
    // master output's own slider.
    EXPECT_EQ(registry->resolve_address("/kvn/render/effect/1/param/1").target(), &parameter(0))
        << "the remote address reaches the restored slider";
}

}  // namespace
