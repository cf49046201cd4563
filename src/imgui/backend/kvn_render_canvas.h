// kvn_render_canvas: a two-dimensional canvas with a grid inside an ImGui
// window, which the Live Editor places its clips on. Each wheel notch zooms
// by a step about the pointer (also the notches one frame gathers), a left
// drag pans, a right drag keeps panning (the farther from the press, the
// faster), a double click toggles zoom 1 and 0.5 about the clicked point,
// and programmatic moves ease over ten frames. The visible part stays
// inside a square world of +-1200 canvas units.
//
// A canvas point (cx, cy) lies at (origin + offset + c * zoom) on the
// screen (ImGui screen pixels, y down).
//
// Eased moves share one process-wide progress: one move runs at a time.
//
// GUI thread only, inside the ImGui frame (frame() inside the window).
#pragma once
#include <utility>

class kvn_render_canvas {
public:
    kvn_render_canvas() = default;
    // A canvas that goes in the middle of a move ends the move.
    ~kvn_render_canvas();
    kvn_render_canvas(const kvn_render_canvas&) = delete;
    kvn_render_canvas& operator=(const kvn_render_canvas&) = delete;

    // Once per frame inside the canvas's ImGui window: origin and size in
    // ImGui screen pixels. Takes the mouse over the canvas, then runs the
    // eased move or the input, then draws the grid. True while a move runs
    // or the left button pans.
    bool frame(float x, float y, float w, float h);

    // ImGui's mouse position in canvas units, each clamped to the world;
    // (0, 0) while ImGui has no mouse position.
    std::pair<float, float> mouse_to_canvas() const;
    // A point relative to the canvas's top left corner in canvas units,
    // not clamped.
    std::pair<float, float> screen_to_canvas(float x, float y) const;
    // Moves a box of size (w, h) at (x, y) inside the world.
    void clamp_box(float& x, float& y, float w, float h) const;
    // Starts an eased move that centres the point at zoom z.
    void centre_on(float x, float y, float z);
    // Sets the origin's pixel position, then keeps the world in view.
    void set_offset(float x, float y);
    // Keeps the world in view: an axis along which the world is larger than
    // the canvas shows no space beyond the world's edge; an axis along which
    // it fits has the world's origin centred.
    void clamp_offset(float& x, float& y) const;

    // The smallest zoom: the whole world fits the canvas's shorter side
    // (never below 0.01, so a canvas of a few pixels has one too).
    float min_zoom() const;
    float get_zoom() const { return zoom_x; }
    std::pair<float, float> get_zoom_pair() const { return {zoom_x, zoom_y}; }
    std::pair<float, float> get_offset() const { return {offset_x, offset_y}; }
    bool is_animating() const { return animating; }

    // The world spans -extent .. extent on both axes.
    static constexpr float half_lines = 12.0f;
    static constexpr float cell_size = 100.0f;
    static constexpr float extent = half_lines * cell_size;
    static constexpr float zoom_step = 1.1f;
    static constexpr float max_zoom = 1.5f;
    static constexpr float lowest_min_zoom = 0.01f;

private:
    // The progress of the move that runs (0: none started) with the zoom
    // and offset it started from; shared by every canvas.
    struct t_animation {
        float t = 0.0f;
        float start_zoom_x = 1.0f;
        float start_zoom_y = 1.0f;
        float start_offset_x = 0.0f;
        float start_offset_y = 0.0f;
    };
    static t_animation animation;

    bool handle_input();
    void zoom_with_wheel(float wheel);
    void pan_with_right_drag();
    void toggle_zoom_at_pointer();
    bool pan_with_left_drag();
    bool step_animation();
    void clamp_own_offset();
    void draw_table() const;

    float zoom_x = 1.0f;
    float zoom_y = 1.0f;
    float offset_x = 300.0f;
    float offset_y = 300.0f;
    float origin_x = 0.0f;
    float origin_y = 0.0f;
    float size_x = 0.0f;
    float size_y = 0.0f;
    bool animating = false;
    float drag_start_x = 0.0f;
    float drag_start_y = 0.0f;
    float target_offset_x = 0.0f;
    float target_offset_y = 0.0f;
    float target_zoom_x = 1.0f;
    float target_zoom_y = 1.0f;
};
