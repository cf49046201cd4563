/*
 * Turns wheel steps and mouse-drag distances into a zoom and a pan, and turns those into the
 * picture's rectangle in canvas pixels. The wheel and the middle drag both end in clamp_zoom(),
 * while the pan has no limit. A reset request just sets a flag, so apply_reset() has to run before
 * place() for the reset to show in the same frame.
 */
#include "render/kvn_render_canvas_view.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float canvas_view_margin = 10.0f;

}  // namespace

void kvn_render_canvas_view::wheel(float steps) {
    zoom += steps / 100.0f;
    clamp_zoom();
}

void kvn_render_canvas_view::middle_drag(float vertical_distance) {
    zoom += vertical_distance / 500.0f;
    clamp_zoom();
}

void kvn_render_canvas_view::right_drag(float dx, float dy) {
    pan_x += dx;
    pan_y += dy;
}

void kvn_render_canvas_view::left_drag(float dx, float dy) {
    if (dx == 0.0f && dy == 0.0f) {
        drag_start_x = pan_x;
        drag_start_y = pan_y;
    }
    pan_x = drag_start_x + dx;
    pan_y = drag_start_y + dy;
}

void kvn_render_canvas_view::apply_reset() {
    if (!reset_requested) return;
    zoom = 1.0f;
    pan_x = pan_y = 0.0f;
    reset_requested = false;
}

void kvn_render_canvas_view::clamp_zoom() {
    // A NaN from a broken wheel value must not stick.
    zoom = std::isfinite(zoom) ? std::clamp(zoom, min_zoom, max_zoom) : 1.0f;
}

kvn_canvas_placement kvn_render_canvas_view::place(float render_width, float render_height, float canvas_width,
                                                   float canvas_height) const {
    const float o = canvas_width - 2.0f * canvas_view_margin;
    const float p = canvas_height - 2.0f * canvas_view_margin;
    // Written as a negated test so that a NaN size is refused too. A canvas of 20 pixels or less
    // leaves no room inside the margins and gives the empty placement.
    if (!(render_width > 0.0f && render_height > 0.0f && o > 0.0f && p > 0.0f)) return {};
    // A 1920 x 1080 picture in an 820 x 620 canvas has 800 x 600 to fill: 1.78 > 1.33, so r = 1920
    // / 800 = 2.4 and the picture is 800 x 450 at (10, 85) for zoom 1 and no pan.
    const float r = render_width / render_height > o / p ? render_width / o : render_height / p;
    const float width = render_width / r * zoom;
    const float height = render_height / r * zoom;
    return {canvas_width / 2.0f - width / 2.0f + pan_x, canvas_height / 2.0f - height / 2.0f + pan_y, width, height};
}
