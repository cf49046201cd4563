// The colour picker drawn under Xvfb and read back: the compact form with
// its wheel, whose pixel under the pointer has the hue and saturation of its
// place and becomes the colour when pressed there; the grey around the
// wheel is not taken; the swatch in the colour in both forms.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/math/kvn_hsv_color.h"
#include "widgetkinds/kvn_colorpicker.h"
#include "widgets/events/kvn_mouse_dispatch.h"
#include "widgets/kvn_screen_rects.h"
#include "widgets/kvn_widget_drawing_fixture.h"

namespace kvn_test {
namespace {

// 17 layout units across 680 pixels: 40 pixels a unit; the picker's
// origin one unit in from the lower left.
constexpr int picker_canvas_width = 680;
constexpr int picker_canvas_height = 440;
constexpr double picker_unit_px = 40.0;
constexpr double picker_origin_px = 40.0;

class ColourPickerDrawn : public widget_drawing_test<picker_canvas_width, picker_canvas_height> {
protected:
    void SetUp() override {
        widget_drawing_test::SetUp();
        owner = std::make_unique<listening_owner>();
        picker = std::make_unique<kvn_colorpicker>();
        picker->set_target(owner->self(), 3);
    }
    void TearDown() override {
        picker.reset();
        owner.reset();
        widget_drawing_test::TearDown();
    }
    // Sizes set while drawing show in the next frame: two frames.
    void draw_picker(int frames = 2) {
        for (int frame = 0; frame < frames; ++frame) {
            prepare_frame();
            reset_screen_rects();
            translate_matrix(1.0f, 1.0f, 0.0f);
            picker->draw();
        }
        drawn = pixels();
    }
    static int px(double units) { return static_cast<int>(picker_origin_px + units * picker_unit_px); }
    rgba picker_at(double x, double y) const { return at(drawn, px(x), px(y)); }
    static void mouse_at(int x, int y, std::initializer_list<int> kinds) {
        point_at(x, y);
        dispatch_mouse_event(-1, kvn_mouse_kind::hover);
        for (const int kind : kinds) dispatch_mouse_event(0, kind);
    }
    void expect_colour(const std::array<double, 3>& expected, double tolerance) const {
        const std::array<float, 4> colour = picker->get_colour();
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(colour[static_cast<std::size_t>(channel)], expected[static_cast<std::size_t>(channel)],
                        tolerance)
                << "channel " << channel;
    }

    std::unique_ptr<listening_owner> owner;
    std::unique_ptr<kvn_colorpicker> picker;
    std::vector<unsigned char> drawn;
};

// The compact picker is 4 units (160 pixels) high: the wheel's radius is
// 80 - 5 pixels, its centre 0.1 unit and radius + 2 pixels in from the
// picker's lower left corner.
constexpr double wheel_radius_px = 75.0;
constexpr double wheel_centre_px = picker_origin_px + 0.1 * picker_unit_px + wheel_radius_px + 2.0;

TEST_F(ColourPickerDrawn, ThePixelUnderThePointerHasTheHueAndSaturationOfItsPlaceAndBecomesTheColour) {
    picker->set_colour(0.5f, 0.5f, 0.5f, 1.0f);
    draw_picker();
    int case_number = 0;
    for (const auto& [degrees, saturation] :
         {std::pair{20.0, 0.8}, std::pair{135.0, 0.5}, std::pair{250.0, 0.9}, std::pair{330.0, 0.3}}) {
        SCOPED_TRACE(std::to_string(degrees) + " degrees, saturation " + std::to_string(saturation));
        const double angle = degrees * std::numbers::pi / 180.0;
        const int x = static_cast<int>(wheel_centre_px + wheel_radius_px * saturation * std::sin(angle));
        const int y = static_cast<int>(wheel_centre_px + wheel_radius_px * saturation * std::cos(angle));
        // The place of the pixel's own centre on the disc.
        const double dx = (x + 0.5 - wheel_centre_px) / wheel_radius_px;
        const double dy = (y + 0.5 - wheel_centre_px) / wheel_radius_px;
        double hue = std::atan2(dx, dy) * 180.0 / std::numbers::pi;
        if (hue < 0.0) hue += 360.0;
        std::array<double, 3> expected{};
        hsv_to_rgb(hue, std::hypot(dx, dy), 1.0, expected[0], expected[1], expected[2]);
        const rgba seen = at(drawn, x, y);
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(seen[static_cast<std::size_t>(channel)] / 255.0, expected[static_cast<std::size_t>(channel)],
                        0.05)
                << "drawn, channel " << channel;

        owner->heard.clear();
        mouse_at(x, y, {kvn_mouse_kind::press, kvn_mouse_kind::release});
        EXPECT_TRUE(owner->heard.empty()) << "the colour is taken in the next frame";
        draw_picker(1);
        expect_colour({seen[0] / 255.0, seen[1] / 255.0, seen[2] / 255.0}, 0.01);
        EXPECT_EQ(owner->kinds(), (std::vector<float>{18.0f, 19.0f})) << "picked, then released";
        EXPECT_FLOAT_EQ(owner->heard.front().id, 3.0f);
        EXPECT_FLOAT_EQ(picker->slider(3).get_value(), 1.0f) << "a picked colour is opaque";
        draw_picker();
        ++case_number;
    }
    EXPECT_EQ(case_number, 4);

    // Dragged towards the centre: white.
    owner->heard.clear();
    mouse_at(static_cast<int>(wheel_centre_px), static_cast<int>(wheel_centre_px), {kvn_mouse_kind::drag});
    draw_picker(1);
    expect_colour({1.0, 1.0, 1.0}, 0.02);
    EXPECT_EQ(owner->kinds(), (std::vector<float>{18.0f}));
    mouse_at(static_cast<int>(wheel_centre_px), static_cast<int>(wheel_centre_px), {kvn_mouse_kind::release});
}

TEST_F(ColourPickerDrawn, TheGreyAroundTheWheelIsNotTakenButThePressIsTold) {
    picker->set_colour(0.2f, 0.6f, 0.4f, 1.0f);
    draw_picker();
    // Inside the wheel's square, outside the disc: the panel's grey.
    const int corner = static_cast<int>(picker_origin_px) + 8;
    EXPECT_TRUE(near_rgba(at(drawn, corner, corner), rgba{115, 115, 115, 255}, 2));
    mouse_at(corner, corner, {kvn_mouse_kind::press});
    draw_picker(1);
    expect_colour({0.2, 0.6, 0.4}, 0.01);
    EXPECT_EQ(owner->kinds(), (std::vector<float>{18.0f}));
    mouse_at(corner, corner, {kvn_mouse_kind::release});
    EXPECT_EQ(owner->kinds(), (std::vector<float>{18.0f, 19.0f})) << "a release with nothing to take is told at once";
}

TEST_F(ColourPickerDrawn, TheSwatchShowsTheColourInBothFormsAndTheOpenFormHasNoWheel) {
    picker->set_name("Tint");
    EXPECT_EQ(picker->title().get_text(), wxString("Tint"));
    picker->set_colour(0.2f, 0.6f, 0.4f, 1.0f);
    const rgba swatch_colour{51, 153, 102, 255};
    draw_picker();
    EXPECT_FLOAT_EQ(picker->get_height(), 4.0f);
    // The swatch in the second row from the top, right of the wheel.
    EXPECT_TRUE(near_rgba(picker_at(8.0, 2.3), swatch_colour, 3));
    EXPECT_TRUE(near_rgba(picker_at(12.5, 2.3), swatch_colour, 3));
    EXPECT_FALSE(near_rgba(picker_at(2.0, 2.3), swatch_colour, 3)) << "the wheel, left of it";
    EXPECT_FLOAT_EQ(picker->slider(6).get_width(), 12.5f) << "the value slider keeps its own width";
    const rgba wheel_top = at(drawn, static_cast<int>(wheel_centre_px), static_cast<int>(wheel_centre_px + 60.0));
    EXPECT_TRUE(near_rgba(wheel_top, rgba{255, 0, 0, 255}, 60)) << "the wheel's red top";

    // The triangle at the right end of the top row opens it.
    mouse_at(px(12.4), px(3.4), {kvn_mouse_kind::press, kvn_mouse_kind::release});
    EXPECT_TRUE(picker->is_open());
    draw_picker();
    EXPECT_FLOAT_EQ(picker->get_height(), 9.0f);
    // The swatch fills the top row from the left edge to the title.
    EXPECT_TRUE(near_rgba(picker_at(0.5, 8.4), swatch_colour, 3));
    EXPECT_TRUE(near_rgba(picker_at(5.0, 8.4), swatch_colour, 3));
    // Where the wheel's red top was, nothing red.
    const rgba top = at(drawn, static_cast<int>(wheel_centre_px), static_cast<int>(wheel_centre_px + 60.0));
    EXPECT_FALSE(top[0] > 200 && top[1] < 60 && top[2] < 60);
    // A press where the wheel was takes nothing.
    mouse_at(static_cast<int>(wheel_centre_px), static_cast<int>(wheel_centre_px), {kvn_mouse_kind::press});
    draw_picker(1);
    expect_colour({0.2, 0.6, 0.4}, 0.01);
    mouse_at(static_cast<int>(wheel_centre_px), static_cast<int>(wheel_centre_px), {kvn_mouse_kind::release});
}

}  // namespace
}  // namespace kvn_test
