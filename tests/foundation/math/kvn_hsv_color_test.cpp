// HSV <-> RGB conversion of the colour picker.
#include <gtest/gtest.h>

#include "foundation/math/kvn_hsv_color.h"

namespace {

// Converts colours between HSV, with hue in degrees and saturation and value from 0 to 1, and RGB
// from 0 to 1, running one table in both directions. A second test covers the edges of the hue
// range.
struct rgb_values {
    double r, g, b;
};
struct hsv {
    double h, s, v;
};

TEST(HsvColor, ConvertsBothWays) {
    struct color_case {
        hsv in_hsv;
        rgb_values in_rgb;
    };
    // For {30, 0.5, 0.8} the largest component is 0.8 and the smallest 0.8 * (1 - 0.5) = 0.4; hue
    // 30 is halfway from red to yellow, so green is 0.6. Greys have no hue of their own and come
    // back with 0, so they are listed with 0.
    for (auto [h, c] : {
             color_case{{0, 1, 1}, {1, 0, 0}},
             color_case{{60, 1, 1}, {1, 1, 0}},
             color_case{{120, 1, 1}, {0, 1, 0}},
             color_case{{180, 1, 1}, {0, 1, 1}},
             color_case{{240, 1, 1}, {0, 0, 1}},
             color_case{{300, 1, 1}, {1, 0, 1}},
             color_case{{330, 1, 1}, {1, 0, 0.5}},
             color_case{{30, 0.5, 0.8}, {0.8, 0.6, 0.4}},
             color_case{{0, 0, 0.5}, {0.5, 0.5, 0.5}},
             color_case{{0, 0, 0}, {0, 0, 0}},
         }) {
        rgb_values out{-1, -1, -1};
        hsv_to_rgb(h.h, h.s, h.v, out.r, out.g, out.b);
        EXPECT_NEAR(out.r, c.r, 1e-12) << h.h;
        EXPECT_NEAR(out.g, c.g, 1e-12) << h.h;
        EXPECT_NEAR(out.b, c.b, 1e-12) << h.h;

        hsv back{-1, -1, -1};
        const double saturation = rgb_to_hsv(c.r, c.g, c.b, back.h, back.s, back.v);
        // The saturation is both returned and written to its output; the two must be identical.
        EXPECT_EQ(saturation, back.s) << h.h;
        EXPECT_NEAR(back.h, h.h, 1e-9) << h.h;
        EXPECT_NEAR(back.s, h.s, 1e-12) << h.h;
        EXPECT_NEAR(back.v, h.v, 1e-12) << h.h;
    }
}

TEST(HsvColor, HueOf360IsRedAndHuesBeyondLeaveTheOutputs) {
    rgb_values out{-1, -1, -1};
    hsv_to_rgb(360, 1, 1, out.r, out.g, out.b);
    EXPECT_EQ(out.r, 1);
    EXPECT_EQ(out.g, 0);
    EXPECT_EQ(out.b, 0);

    // Outside 0 to 360 nothing is written, so a caller has to set the outputs beforehand.
    for (double hue : {400.0, -10.0}) {
        rgb_values untouched{0.25, 0.5, 0.75};
        hsv_to_rgb(hue, 1, 1, untouched.r, untouched.g, untouched.b);
        EXPECT_EQ(untouched.r, 0.25) << hue;
        EXPECT_EQ(untouched.g, 0.5) << hue;
        EXPECT_EQ(untouched.b, 0.75) << hue;
    }
}

}  // namespace
