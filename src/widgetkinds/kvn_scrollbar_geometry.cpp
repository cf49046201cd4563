/*
 * Plain arithmetic on the extent and the DPI scale, in which thumb_start and drag_value share the
 * same travel, (1 - thumb size) times the track, so the thumb keeps pace with the pointer.
 */
#include "widgetkinds/kvn_scrollbar_geometry.h"

#include <algorithm>

#include "foundation/math/kvn_float_compare.h"

float kvn_scrollbar_geometry::arrow_size() const {
    return extent > arrow_min_extent_px ? arrow_length_px * dpi_scale : 0.0f;
}

// At a DPI scale of 3 an extent of 160 leaves 160 - 192 = -32, hence the floor of 0.
float kvn_scrollbar_geometry::track_length() const { return std::max(extent - 2.0f * arrow_size(), 0.0f); }

float kvn_scrollbar_geometry::thumb_start(float value, float thumb_size) const {
    return arrow_size() + track_length() * value * (1.0f - thumb_size);
}

float kvn_scrollbar_geometry::drag_value(float press_value, double p, double q, float thumb_size) const {
    const float travel = (1.0f - thumb_size) * track_length();
    if (travel <= 0.0f || float_equals(travel, 0.0f)) return press_value;
    // An extent of 364 at scale 1 has a track of 300; with a thumb of 0.4 the travel is 180, so 45
    // pixels add 0.25. The result is not clamped here.
    return static_cast<float>(press_value + (p - q) / travel);
}

float kvn_scrollbar_geometry::thumb_size_for_page(float current, int visible, int total) {
    if (visible <= 0 || total <= 0) return current;
    return std::clamp(static_cast<float>(visible) / static_cast<float>(total), min_thumb_size, 1.0f);
}

float kvn_scrollbar_geometry::wheel_step(float thumb_size) { return (1.0f - thumb_size) * wheel_share; }
