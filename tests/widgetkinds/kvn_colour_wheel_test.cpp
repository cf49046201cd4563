// The colour picker's wheel: its vertex data, and the colour a drawn
// wheel shows at a point, read back from the back buffer right after
// drawing as the picker reads it, against the hue and saturation of the
// point's place on the disc.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/gldraw/kvn_pixel_pack_reader.h"
#include "foundation/math/kvn_hsv_color.h"
#include "support/kvn_test_env.h"
#include "support/kvn_test_gl.h"
#include "widgetkinds/kvn_colour_wheel.h"

namespace {

TEST(ColourWheel, WedgesRunClockwiseFromRedAtTheTopAroundAWhiteCentre) {
    const std::vector<float> data = kvn_colour_wheel::vertices();
    ASSERT_EQ(data.size(), 1800u);
    // Wedge 0: centre white, then (0, 1) in red.
    EXPECT_EQ((std::vector<float>(data.begin(), data.begin() + 10)),
              (std::vector<float>{0, 0, 1, 1, 1, 0, 1, 1, 0, 0}));
    // Wedge 40 (120 degrees) is green, its first outer corner at 120 degrees clockwise.
    const std::size_t at = 40 * 15 + 5;
    EXPECT_NEAR(data[at], std::sin(2.0 * std::numbers::pi / 3.0), 1e-6);
    EXPECT_NEAR(data[at + 1], std::cos(2.0 * std::numbers::pi / 3.0), 1e-6);
    EXPECT_NEAR(data[at + 2], 0.0f, 1e-6);
    EXPECT_NEAR(data[at + 3], 1.0f, 1e-6);
    EXPECT_NEAR(data[at + 4], 0.0f, 1e-6);
}

TEST(ColourWheel, ThePixelReadBackHasTheHueAndSaturationOfItsPlace) {
    constexpr int size = 128;
    kvn_test::gl_window window(size, size);
    ASSERT_TRUE(window.ok()) << "needs a display with GL";
    set_viewport_int(0, 0, size, size);
    matrix_mode_projection();
    load_identity_matrix();
    matrix_mode_modelview();
    load_identity_matrix();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    kvn_colour_wheel wheel;
    wheel.draw();

    kvn_pixel_pack_reader reader;
    reader.resize(1, 1, GL_BGRA);
    glReadBuffer(GL_BACK);
    const auto read_rgb = [&](int x, int y) {
        const unsigned char* pixel = reader.read(x, y);
        const std::array<double, 3> rgb{pixel[2] / 255.0, pixel[1] / 255.0, pixel[0] / 255.0};
        reader.unmap();
        return rgb;
    };
    const double half = size / 2.0;
    for (int degrees = 0; degrees < 360; degrees += 30) {
        for (const double saturation : {0.3, 0.6, 0.9}) {
            SCOPED_TRACE(std::to_string(degrees) + " degrees, saturation " + std::to_string(saturation));
            const double angle = degrees * std::numbers::pi / 180.0;
            const int x = static_cast<int>(half + half * saturation * std::sin(angle));
            const int y = static_cast<int>(half + half * saturation * std::cos(angle));
            // The pixel's own centre gives its place.
            const double px = (x + 0.5 - half) / half;
            const double py = (y + 0.5 - half) / half;
            double hue = std::atan2(px, py) * 180.0 / std::numbers::pi;
            if (hue < 0.0) hue += 360.0;
            double red = 0.0;
            double green = 0.0;
            double blue = 0.0;
            hsv_to_rgb(hue, std::hypot(px, py), 1.0, red, green, blue);
            const std::array<double, 3> seen = read_rgb(x, y);
            EXPECT_NEAR(seen[0], red, 0.05);
            EXPECT_NEAR(seen[1], green, 0.05);
            EXPECT_NEAR(seen[2], blue, 0.05);
        }
    }
    // White in the middle, nothing outside the disc.
    const std::array<double, 3> centre = read_rgb(size / 2, size / 2);
    EXPECT_GT(centre[0] + centre[1] + centre[2], 2.9);
    const std::array<double, 3> corner = read_rgb(1, 1);
    EXPECT_EQ(corner[0] + corner[1] + corner[2], 0.0);
}

}  // namespace
