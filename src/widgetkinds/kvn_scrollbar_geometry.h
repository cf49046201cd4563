// The measures of a scrollbar: the arrow pictures at its ends, the track
// between them, the thumb's length and position, and the value a drag or a
// wheel notch gives. Lengths are canvas pixels along the bar; the extent is
// the bar's screen-rectangle width (horizontal) or height (vertical), 0
// before its first draw.
#pragma once

struct kvn_scrollbar_geometry {
    static constexpr float bar_thickness_px = 17.0f;
    static constexpr float arrow_length_px = 32.0f;
    // Shorter bars have no arrows.
    static constexpr float arrow_min_extent_px = 150.0f;
    static constexpr float min_thumb_size = 0.1f;
    static constexpr float wheel_share = 0.1f;

    float extent = 0.0f;
    float dpi_scale = 1.0f;

    // 32 × DPI scale above 150 pixels of extent, else 0.
    float arrow_size() const;
    // The track between the arrows; never negative.
    float track_length() const;
    // Where the thumb starts along the bar (from the bar's start).
    float thumb_start(float value, float thumb_size) const;
    // The value after dragging from q (at press) to p; the press value when
    // the thumb cannot move (a full thumb, or no track before the first draw).
    float drag_value(float press_value, double p, double q, float thumb_size) const;

    // visible / total clamped to 0.1..1; current when visible or total is 0
    // or less.
    static float thumb_size_for_page(float current, int visible, int total);
    // How far one wheel notch moves the value.
    static float wheel_step(float thumb_size);
};
