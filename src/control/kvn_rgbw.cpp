/*
 * Builds a four-level colour by deriving white from the other three.
 */
#include "control/kvn_rgbw.h"

#include <algorithm>

t_rgbw t_rgbw::from_rgb(unsigned red, unsigned green, unsigned blue) {
    return {red, green, blue, white_value(red, green, blue)};
}

unsigned t_rgbw::white_value(unsigned red, unsigned green, unsigned blue) {
    const auto high = static_cast<float>(std::max({red, green, blue}));
    const auto low = static_cast<float>(std::min({red, green, blue}));
    // Black has no highest level to divide by, hence the test.
    const unsigned saturation = high > 0.0f ? static_cast<unsigned>((high - low) / high * 100.0f) : 0u;
    // The whole-number division runs first: 90, 90, 90 gives 1 * 270 / 3 = 90, while 200, 100, 100
    // has saturation 50 and 205 / 255 = 0.
    return (255u - saturation) / 255u * (red + green + blue) / 3u;
}
