// The colour picker: its seven named child sliders, the colour they keep in
// step (red, green and blue, or hue, saturation and value, whichever moved),
// the values it exports, and its "ColorPicker" element.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <map>
#include <memory>
#include <string>

#include "foundation/files/kvn_fake_modal_dialogs.h"
#include "support/kvn_scoped_install.h"
#include "widgetkinds/kvn_colorpicker.h"
#include "widgets/events/kvn_mouse_dispatch.h"
#include "widgets/events/kvn_widget_mouse_event.h"
#include "widgets/kvn_widget_test_support.h"

namespace {

// Fixture that gives each test a fresh picker on top of the widget registry set up by the base
// class. The picker lives strictly inside the registry's lifetime: made after the base SetUp,
// destroyed before the base TearDown.
class ColourPicker : public kvn_test::registry_test {
protected:
    void SetUp() override {
        registry_test::SetUp();
        picker = std::make_unique<kvn_colorpicker>();
    }
    void TearDown() override {
        // Must go before the base TearDown, while the registry the picker was built under is still
        // in place.
        picker.reset();
        registry_test::TearDown();
    }
    // Reads the colour through get_colour(), whose fourth component is expected to be 1 whatever
    // the alpha slider holds; tests that care about alpha look at slider(3) instead.
    void expect_colour(float red, float green, float blue) const {
        const std::array<float, 4> colour = picker->get_colour();
        EXPECT_NEAR(colour[0], red, 1e-4);
        EXPECT_NEAR(colour[1], green, 1e-4);
        EXPECT_NEAR(colour[2], blue, 1e-4);
        EXPECT_FLOAT_EQ(colour[3], 1.0f);
    }

    std::unique_ptr<kvn_colorpicker> picker;
};

TEST_F(ColourPicker, SlidersAreChildrenByNameWithTheirRanges) {
    EXPECT_EQ(picker->get_type_id(), 35);
    // The order of the names is the slider index used throughout these tests: 0 to 2 for red,
    // green and blue, 3 for alpha, 4 to 6 for hue, saturation and value. Lookup is by the
    // lower-case name.
    const char* names[] = {"Red", "Green", "Blue", "Alpha", "Hue", "Saturation", "Value"};
    for (int index = 0; index < kvn_colorpicker::slider_count; ++index) {
        const kvn_wptr<kvn_widget> child = picker->get_child(wxString(names[index]).Lower());
        // Fatal on failure, since the next lines go through the child pointer.
        ASSERT_TRUE(child) << names[index];
        EXPECT_EQ(child.target(), &picker->slider(index));
        EXPECT_EQ(child->get_target_index(), index);
    }
    EXPECT_EQ(picker->slider(4).get_range(), (std::pair<double, double>{0.0, 360.0}));
    EXPECT_NEAR(picker->slider(6).get_range().first, 0.001, 1e-9);
    EXPECT_FLOAT_EQ(picker->slider(6).get_default_value(), 1.0f);
}

TEST_F(ColourPicker, TheColourComesBackThroughHueSaturationAndValue) {
    picker->set_colour(1.0f, 0.5f, 0.0f, 0.3f);
    expect_colour(1.0f, 0.5f, 0.0f);
    EXPECT_FLOAT_EQ(picker->slider(3).get_value(), 0.3f);
    // Hue of (1, 0.5, 0): the largest channel is red and the spread is 1, so 60 * (0.5 - 0) / 1 =
    // 30 degrees.
    EXPECT_NEAR(picker->slider(4).get_scaled_value(), 30.0, 1e-3);
    // Black keeps the smallest value.
    picker->set_colour(0.0f, 0.0f, 0.0f, 1.0f);
    // The value slider stops at 0.001, so with saturation 0 each channel comes back as 0.001. The
    // 1e-4 tolerance is tight enough to tell this from a true 0.
    expect_colour(0.001f, 0.001f, 0.001f);
}

TEST_F(ColourPicker, MovingASliderSetsTheColourFromItsGroup) {
    picker->set_colour(1.0f, 0.5f, 0.0f, 1.0f);
    // Leaves (0, 0.5, 0), which the other group must follow: hue 120, saturation 1, value 0.5.
    picker->slider(0).setValue(0.0f);  // red
    expect_colour(0.0f, 0.5f, 0.0f);
    EXPECT_NEAR(picker->slider(4).get_scaled_value(), 120.0, 1e-3);
    // Now the hue group leads: 240 degrees with the saturation 1 and value 0.5 kept from the
    // previous step gives (0, 0, 0.5), and the blue slider has to move to 0.5 with it.
    picker->slider(4).set_scaled_value(240.0, true);  // hue
    expect_colour(0.0f, 0.0f, 0.5f);
    EXPECT_NEAR(picker->slider(2).get_value(), 0.5f, 1e-4);
}

TEST_F(ColourPicker, ExportsEverySliderUnderItsLowerCaseName) {
    picker->set_colour(0.0f, 1.0f, 0.0f, 0.5f);
    std::map<std::string, float> values;
    picker->export_values("/kvn/render/effect/param/2", values);
    // Compares the whole map, so an extra or missing key fails too. Hue is exported as a fraction
    // of its range, 120 / 360, not in degrees.
    EXPECT_EQ(values, (std::map<std::string, float>{{"/kvn/render/effect/param/2/red", 0.0f},
                                                    {"/kvn/render/effect/param/2/green", 1.0f},
                                                    {"/kvn/render/effect/param/2/blue", 0.0f},
                                                    {"/kvn/render/effect/param/2/alpha", 0.5f},
                                                    {"/kvn/render/effect/param/2/hue", 120.0f / 360.0f},
                                                    {"/kvn/render/effect/param/2/saturation", 1.0f},
                                                    {"/kvn/render/effect/param/2/value", 1.0f}}));
}

// A colour edited in the ImGui square reaches the sliders (and so what they
// export) and tells the target that the colour was released.
TEST_F(ColourPicker, AnImGuiEditKeepsTheSlidersAndTellsTheTarget) {
    kvn_test::listening_owner target;
    picker->set_target(target.self(), 2);
    picker->apply_edited_colour({0.0f, 0.0f, 1.0f, 0.5f});
    expect_colour(0.0f, 0.0f, 1.0f);
    std::map<std::string, float> values;
    picker->export_values("fx", values);
    EXPECT_NEAR(values["fx/blue"], 1.0f, 1e-4);
    EXPECT_NEAR(values["fx/red"], 0.0f, 1e-4);
    EXPECT_NEAR(values["fx/hue"], 240.0f / 360.0f, 1e-4);
    // The edited alpha lands in the alpha slider and its export, although get_colour() still
    // reports 1.
    EXPECT_NEAR(values["fx/alpha"], 0.5f, 1e-4);
    ASSERT_FALSE(target.heard.empty());
    // Only the last notification is checked, so others may come before it.
    EXPECT_FLOAT_EQ(target.heard.back().kind, kvn_colorpicker::kind_colour_released);
    EXPECT_FLOAT_EQ(target.heard.back().id, 2.0f);
}

TEST_F(ColourPicker, StoresAndLoadsItsElement) {
    picker->set_colour(0.25f, 0.5f, 1.0f, 0.75f);
    TiXmlElement parent("fx");
    picker->store_xml(&parent);
    const TiXmlElement* stored = parent.FirstChildElement("ColorPicker");
    ASSERT_NE(stored, nullptr);
    // 0.25 and 0.75 are exact in binary, so the stored text can be compared as a string without
    // rounding digits.
    EXPECT_STREQ(stored->Attribute("Red"), "0.25");
    EXPECT_STREQ(stored->Attribute("Alpha"), "0.75");
    EXPECT_NE(stored->FirstChildElement("Button"), nullptr);

    kvn_test::listening_owner target;
    kvn_colorpicker loaded;
    // Set before loading, because load_xml itself sends the notification checked below.
    loaded.set_target(target.self(), 4);
    loaded.load_xml(stored, 0);
    const std::array<float, 4> colour = loaded.get_colour();
    EXPECT_NEAR(colour[0], 0.25f, 1e-4);
    EXPECT_NEAR(colour[2], 1.0f, 1e-4);
    EXPECT_FLOAT_EQ(loaded.slider(3).get_value(), 0.75f);
    ASSERT_FALSE(target.heard.empty());
    EXPECT_FLOAT_EQ(target.heard.back().kind, kvn_colorpicker::kind_colour_released);
    EXPECT_FLOAT_EQ(target.heard.back().id, 4.0f);

    // A missing attribute reads as 0.
    TiXmlElement partial("ColorPicker");
    partial.SetAttribute("Green", "1");
    // Loaded into the same picker, whose red is 0.25 from the first element: the missing attribute
    // has to overwrite it with 0, not leave it alone.
    loaded.load_xml(&partial, 0);
    const std::array<float, 4> green = loaded.get_colour();
    EXPECT_NEAR(green[0], 0.0f, 1e-4);
    EXPECT_NEAR(green[1], 1.0f, 1e-4);
}

}  // namespace

namespace {

// "New colour": a double-click on the picker, or on its swatch or title
// (index 7, kind 2), opens the toolkit's colour chooser at the colour;
// cancelling keeps the colour, confirming sets it with alpha 1.
TEST_F(ColourPicker, ADoubleClickChoosesANewColour) {
    // Declared before the scoped install, so the install ends before the fake it refers to is
    // destroyed.
    kvn_test::fake_modal_dialogs dialogs;
    kvn_scoped_install<kvn_modal_dialogs> installed(dialogs);
    picker->set_colour(0.2f, 0.4f, 0.6f, 0.5f);
    t_widget_mouse_event double_click;
    double_click.kind = kvn_mouse_kind::double_click;
    picker->handle_mouseevent(double_click);
    ASSERT_EQ(dialogs.colour_requests().size(), 1u);
    EXPECT_EQ(dialogs.colour_requests()[0].caption, "New colour");
    const wxColour initial = dialogs.colour_requests()[0].initial;
    // The channels are scaled by 255: 0.2 gives 51, 0.4 gives 102, 0.6 gives 153. The chooser
    // starts opaque even though the alpha slider is at 0.5.
    EXPECT_EQ(initial.Red(), 51);
    EXPECT_EQ(initial.Green(), 102);
    EXPECT_EQ(initial.Blue(), 153);
    EXPECT_EQ(initial.Alpha(), 255);
    // No answer has been queued yet, so this first request counts as cancelled and both colour and
    // alpha stay.
    expect_colour(0.2f, 0.4f, 0.6f);
    EXPECT_FLOAT_EQ(picker->slider(3).get_value(), 0.5f);

    dialogs.choose_colour(wxColour(255, 0, 0));
    // Takes the second route to the chooser, as a notification from child 7, the index just after
    // the seven sliders.
    picker->receive_notification({7.0f, 0.0f, 0.0f, 2.0f});
    ASSERT_EQ(dialogs.colour_requests().size(), 2u);
    expect_colour(1.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(picker->slider(3).get_value(), 1.0f);
    // The hue slider follows the chosen red, moving from 210 degrees for the old colour to 0.
    EXPECT_NEAR(picker->slider(4).get_scaled_value(), 0.0, 1e-3);
}

}  // namespace
