// The master output's part of the show ("RenderOutput") and its remote
// addresses below /kvn/render.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <vector>

#include "kvn_master_output_fixture.h"

namespace {

using namespace kvn_master_output_test;

class MasterOutputForm : public master_output_test {
protected:
    void SetUp() override {
        master_output_test::SetUp();
        if (HasFatalFailure()) return;
        effects.names->Add("fx");
        effects.names->Add("glow");
        for (int i = 0; i < 3; ++i) effects.parameters.push_back(std::make_unique<kvn_slider>());
        effects.colour = std::make_unique<kvn_colorpicker>();
        use_effects(&effects);
        make_render(1);
    }
    void choose_effect(const wxString& name) {
        render->effect.set_selection_by_text(name);
        render->receive_notification({static_cast<float>(kvn_render::effect_index), 0.0f, 0.0f, 1.0f});
    }
    fake_effects effects;
};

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
    ASSERT_EQ(order.size(), 8u);
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 7),
              (std::vector<std::string>{"slider_opacity", "slider_scale", "slider_scaleratio", "slider_rotation",
                                        "slider_translationX", "slider_translationY", "FinalFX"}));
    EXPECT_STREQ(stored->FirstChildElement("FinalFX")->Attribute("name"), "glow");

    r.reset_transform();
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
    choose_effect("fx");
    struct address_case {
        const char* address;
        kvn_widget* want;
    };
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
    };
    for (const address_case& c : cases) {
        EXPECT_EQ(registry->resolve_address(c.address).target(), c.want) << c.address;
    }
}

TEST_F(MasterOutputForm, AValueSentToTheMasterOutputSetsTheOpacity) {
    registry->resolve_address("/kvn/render")->setValue(0.35f);
    EXPECT_FLOAT_EQ(render->get_opacity(), 0.35f);
    EXPECT_FLOAT_EQ(render->get_value(), 0.35f);
}

TEST_F(MasterOutputForm, DestructionDropsTheEffectParametersItOwns) {
    render.reset();
    EXPECT_EQ(effects.dropped, 1);
    EXPECT_FALSE(registry->resolve_address("/kvn/render/Opacity")) << "its addresses name nothing";
}

}  // namespace
