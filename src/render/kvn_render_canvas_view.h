// kvn_render_canvas_view: zoom and pan of the master output's picture in
// its panel, and the picture's place in the canvas. The zoom starts at 1
// and stays within 0.5..5; the pan starts at (0, 0) pixels. The picture is
// fitted into the canvas less a 10-pixel margin on each side (by width
// when it is wider than that area, else by height), scaled by the zoom and
// centred, then moved by the pan.
//
// One set for the one panel, for the life of the process. GUI thread only.
#pragma once

struct kvn_canvas_placement {
    float x = 0.0f;  // top-left within the canvas
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

class kvn_render_canvas_view {
public:
    static constexpr float min_zoom = 0.5f;
    static constexpr float max_zoom = 5.0f;

    // The mouse wheel: each step of 1 adds 1/100 to the zoom.
    void wheel(float steps);
    // A middle-button drag: its vertical distance since the press / 500
    // is added every frame it lasts.
    void middle_drag(float vertical_distance);
    // A right-button drag: the distance since the press is added to the pan
    // every frame it lasts.
    void right_drag(float dx, float dy);
    // A left-button drag: the pan is the pan at its start plus the
    // distance since the press (a distance of exactly (0, 0) marks the
    // start).
    void left_drag(float dx, float dy);
    void request_reset() { reset_requested = true; }
    // Applies a requested reset: zoom 1, no pan.
    void apply_reset();

    // Where a picture of render_width x render_height lies in a canvas of
    // canvas_width x canvas_height; nothing without a size on either side.
    kvn_canvas_placement place(float render_width, float render_height, float canvas_width, float canvas_height) const;

    float zoom = 1.0f;
    float pan_x = 0.0f;
    float pan_y = 0.0f;
    bool reset_requested = false;

private:
    void clamp_zoom();
    float drag_start_x = 0.0f;
    float drag_start_y = 0.0f;
};
