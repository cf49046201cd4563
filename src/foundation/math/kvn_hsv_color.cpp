/*
 * Converts colours between HSV and RGB using the six 60-degree sectors of the hue circle. Results
 * go out through references while the inputs are taken by value, so the same variables may serve
 * as both.
 */
#include "foundation/math/kvn_hsv_color.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

bool nearly_equal(double a, double b) { return std::fabs(a - b) < DBL_EPSILON; }

}  // namespace

void hsv_to_rgb(double hue, double saturation, double value, double& red, double& green, double& blue) {
    if (nearly_equal(hue, 360)) hue = 0;
    const double sector_position = hue / 60;
    const double sector = std::floor(sector_position);
    // f is the position within the sector. Hue 90 with saturation and value 1 gives sector 1 and f
    // = 0.5, so q = 0.5 and p = 0: red 0.5, green 1, blue 0.
    const double f = sector_position - sector;
    const double p = value * (1 - saturation);
    const double q = value * (1 - f * saturation);
    const double t = value * (1 - (1 - f) * saturation);
    if (sector == 0) {
        red = value;
        green = t;
        blue = p;
    } else if (sector == 1) {
        red = q;
        green = value;
        blue = p;
    } else if (sector == 2) {
        red = p;
        green = value;
        blue = t;
    } else if (sector == 3) {
        red = p;
        green = q;
        blue = value;
    } else if (sector == 4) {
        red = t;
        green = p;
        blue = value;
    } else if (sector == 5) {
        red = value;
        green = p;
        blue = q;
    }
}

double rgb_to_hsv(double red, double green, double blue, double& hue, double& saturation, double& value) {
    const double max = std::max({red, green, blue});
    const double min = std::min({red, green, blue});
    const double range = max - min;
    // Greys are handled first because range, the divisor below, would be 0. In the red case 360 is
    // added to keep the hue from going negative: (1, 0, 0.5) gives -30 + 360 = 330.
    if (nearly_equal(max, min))
        hue = 0;
    else if (nearly_equal(max, red))
        hue = 60 * (green - blue) / range + (green < blue ? 360 : 0);
    else if (nearly_equal(max, green))
        hue = 60 * (blue - red) / range + 120;
    else
        hue = 60 * (red - green) / range + 240;
    saturation = nearly_equal(max, 0) ? 0 : 1 - min / max;
    value = max;
    return saturation;
}
