// kvn_splinecontrol: the curve drawn in the OpenGL widget tree and its mouse
// handling.
#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/gl/kvn_gl_capability_guard.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_scissor_scope.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/text/kvn_gltext_draw.h"
#include "foundation/text/kvn_ui_font.h"
#include "widgetkinds/animation/kvn_splinecontrol.h"

namespace {

// Step in z used to stack layers: draw_gl adds it before the box, again before the curve, and once
// for the zoom control.
constexpr float spline_lift = 1e-4f;
constexpr double spline_label_margin_px = 24.0;
constexpr double spline_curve_inset_px = 5.0;
constexpr double spline_handle_px = 7.0;
const kvn_color spline_black{0.0f, 0.0f, 0.0f, 1.0f};
const kvn_color spline_line_yellow{1.0f, 1.0f, 0.0f, 1.0f};
const kvn_color spline_passive_grey{0.55f, 0.55f, 0.55f, 1.0f};
const kvn_color spline_strip_grey{0.5f, 0.5f, 0.5f, 0.75f};
const kvn_color spline_label_white{1.0f, 1.0f, 1.0f, 1.0f};
const kvn_color spline_transparent{0.0f, 0.0f, 0.0f, 0.0f};
const kvn_color spline_zoom_background{0.15f, 0.15f, 0.15f, 1.0f};

// One vertex list (x, y, r, g, b per vertex) as a line strip; with colours
// from the list or in the current colour. The vertex array stays enabled
// afterwards, as the canvas keeps it (the overlay text draws from it).
void spline_draw_strip(const std::vector<float>& vertices, bool with_colours) {
    // Five floats make a vertex, so fewer than ten hold no line segment and nothing is drawn.
    if (vertices.size() < 10) return;
    const gl_capability_guard smooth(GL_LINE_SMOOTH, true);
    constexpr GLsizei stride = 5 * sizeof(float);
    glEnableClientState(GL_VERTEX_ARRAY);
    // The pointers refer straight into the vector, so it must stay alive and unchanged until
    // glDrawArrays returns. Colours start two floats in, after x and y.
    glVertexPointer(2, GL_FLOAT, stride, vertices.data());
    if (with_colours) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(3, GL_FLOAT, stride, vertices.data() + 2);
    }
    glDrawArrays(GL_LINE_STRIP, 0, static_cast<GLsizei>(vertices.size() / 5));
    // Left enabled, the colour array would override set_color in later array draws and keep
    // pointing into this vector.
    if (with_colours) glDisableClientState(GL_COLOR_ARRAY);
}

// The handle offset along one axis: centred, kept inside 0..extent.
double spline_handle_offset(double at, double extent) {
    double offset = at - 3.5 < 0.0 ? 0.0 : -3.5;
    if (at + offset + spline_handle_px > extent) offset = -spline_handle_px;
    return offset;
}

}  // namespace

void kvn_splinecontrol::draw() { draw_gl(true, {}); }

void kvn_splinecontrol::rebuild_gl_vertices() {
    // Cleared first, so a change that sets the flag again during the rebuild leads to another
    // rebuild on the next frame.
    vertices_dirty = false;
    if (pivots.size() < 2) return;
    value_cache.clear();
    // Runs before the first and last x are read, so any change the rules make to the pivots counts
    // in the span colours below.
    apply_rebuild_rules();
    const double width = static_cast<double>(screen_rect.x2) - screen_rect.x1;
    // About one sample every two pixels, rounded down to a multiple of 15: a width of 200 gives
    // 100 / 15 = 6, so 90 samples.
    const std::int32_t n = 15 * (std::max(static_cast<std::int32_t>(std::floor(width * 0.5)), 5) / 15);
    gl_vertices.clear();
    // Here n is 0. The list is left empty, which makes draw_gl skip the curve, the handles and the
    // labels.
    if (width < 30.0) return;
    const float first_x = pivots.front()->get_x();
    const float last_x = pivots.back()->get_x();
    const float step = 1.0f / static_cast<float>(n);
    float x = 0.0f;
    for (std::int32_t k = 0; k < n; ++k) {
        // Blue 0 inside the pivots' span makes yellow, blue 1 outside it makes white.
        const bool inside = first_x <= x && x <= last_x;
        gl_vertices.insert(gl_vertices.end(),
                           {x, static_cast<float>(evaluate(x).second), 1.0f, 1.0f, inside ? 0.0f : 1.0f});
        x += step;
    }
}

void kvn_splinecontrol::draw_gl(bool editing, const std::vector<std::vector<float>>& passive_curves) {
    // Returns before the first push_matrix, so the matrix stack stays balanced. The code below may
    // rely on front and back existing.
    if (pivots.size() < 2) return;
    matrix_mode_modelview();
    push_matrix();
    kvn_widget::draw();
    const double b = show_value_labels ? spline_label_margin_px : 0.0;
    const double c = show_time_labels ? spline_label_margin_px : 0.0;
    const double screen_w = static_cast<double>(screen_rect.x2) - screen_rect.x1;
    const double screen_h = static_cast<double>(screen_rect.y2) - screen_rect.y1;
    push_matrix();
    // The curve gets what the label strips leave: a 200 x 100 pixel widget with both strips has an
    // area of 176 x 76 starting at (24, 24).
    apply_rect_transform({b, c}, {screen_w - b, screen_h - c}, get_bbox());
    {
        // The inner braces end this scope before the zoom control and label strips are drawn,
        // since those lie outside the clipped curve area.
        gl_scissor_scope scissor = save_scissor_state();
        apply_scissor_clipped();
        const kvn_rect box = get_bbox();
        const float box_w = box.x2 - box.x1;
        const float box_h = box.y2 - box.y1;
        // Moving the origin to the box centre and back afterwards makes the zoom act around the
        // centre instead of a corner.
        translate_matrix(box_w * 0.5f, box_h * 0.5f, spline_lift);
        get_zoom_control().apply_transform(false);
        translate_matrix(-box_w * 0.5f, -box_h * 0.5f, 0.0f);
        // Drawn with zero alpha under the zoom transform; handle_mouseevent turns the mouse x into
        // a position through this button's screen rectangle.
        scrub_area.set_bbox(box);
        set_color(spline_transparent);
        scrub_area.draw();
        set_color(spline_black);
        box.draw_outline();
        const auto o = static_cast<float>(spline_curve_inset_px * layout_units_per_pixel());
        // From here on coordinates are the curve's own 0..1 in both axes, inset 5 pixels from each
        // side of the box. Passive lists, handles and the position line all depend on this scale.
        translate_matrix(box.x1 + o, box.y1 + o, spline_lift);
        scale_matrix(box_w - 2.0f * o, box_h - 2.0f * o, 1.0f);
        // The ends are clamped before the rebuild, which reads them for the span colours.
        pivots.front()->set_x(std::clamp(pivots.front()->get_x(), 0.0f, 1.0f));
        pivots.back()->set_x(std::clamp(pivots.back()->get_x(), 0.0f, 1.0f));
        if (vertices_dirty) rebuild_gl_vertices();
        if (!gl_vertices.empty()) {
            set_color(spline_passive_grey);
            for (const std::vector<float>& passive : passive_curves) spline_draw_strip(passive, false);
            spline_draw_strip(gl_vertices, true);
            if (editing) {
                for (const auto& pivot : pivots) {
                    const double px = screen_w * pivot->get_x();
                    const double py = screen_h * pivot->get_y();
                    push_matrix();
                    // This only nudges the handle by 0, -3.5 or -7 pixels per axis; reaching the
                    // pivot's place is left to draw_handle. The push and pop keep one nudge from
                    // adding to the next.
                    translate_in_pixels({spline_handle_offset(px, screen_w), spline_handle_offset(py, screen_h)});
                    pivot->draw_handle(spline_handle_px, spline_handle_px, false);
                    pop_matrix();
                }
                // The initial no_position of -33 fails this test, so no line appears until a
                // position in 0..1 is set.
                if (position >= 0.0f && position <= 1.0f) {
                    const gl_capability_guard smooth(GL_LINE_SMOOTH, true);
                    set_color(spline_line_yellow);
                    glBegin(GL_LINES);
                    glVertex2f(position, 0.0f);
                    glVertex2f(position, 1.0f);
                    glEnd();
                }
            }
        }
    }
    pop_matrix();
    if (editing && !gl_vertices.empty()) {
        if (zoom_control_shown) {
            push_matrix();
            const kvn_rect box = get_bbox();
            kvn_zoompanctrl& zoom = get_zoom_control();
            // Placed in the upper right corner after the inner pop_matrix, so the control is not
            // scaled by its own zoom.
            translate_matrix(box.x2 - zoom.get_width(), box.y2 - zoom.get_height(), spline_lift);
            set_color(spline_zoom_background);
            zoom.draw();
            pop_matrix();
        }
        draw_label_strips(b, c, screen_w, screen_h);
    }
    pop_matrix();
}

void kvn_splinecontrol::draw_label_strips(double b, double c, double screen_w, double screen_h) {
    set_color(spline_strip_grey);
    const double units = layout_units_per_pixel();
    if (show_value_labels)
        kvn_rect(0.0f, 0.0f, static_cast<float>(b * units), static_cast<float>(screen_h * units)).draw_filled();
    // Starts at b, where the value strip ends, so the two translucent strips do not overlap and
    // darken the corner.
    if (show_time_labels)
        kvn_rect(static_cast<float>(b * units), 0.0f, static_cast<float>(screen_w * units),
                 static_cast<float>(c * units))
            .draw_filled();
    if (labels_dirty) update_axis_labels();
    set_color(spline_label_white);
    const float font_size = ui_font_size_small();
    if (show_value_labels) draw_value_labels(c, screen_h, font_size);
    if (show_time_labels) draw_time_labels(b, screen_w, font_size);
}

// Minimum at the bottom, maximum at the top, the middle between them at the
// middle value's share of the range (kept 10 % from either end; equal range
// ends put it at the lowest place).
void kvn_splinecontrol::draw_value_labels(double c, double screen_h, float font_size) {
    const double span = y_range.second - y_range.first;
    const double share = span != 0.0 ? (middle_y_value - y_range.first) / span : 0.0;
    // A NaN would pass through std::clamp unchanged, so a share that is not finite is replaced by
    // 0.1 first.
    const double k = std::isfinite(share) ? std::clamp(share, 0.1, 0.9) : 0.1;
    const double travel = screen_h - 2.0 * c - font_size;
    const auto size = static_cast<int>(font_size);
    push_matrix();
    // The shifts add up. With screen_h 200, c 24 and font size 12, travel is 140: the minimum sits
    // at 36, the middle at 36 + 140k (71 for k = 0.25) and the maximum at 176 whatever k is.
    translate_in_pixels({0.0, 1.5 * c});
    gltext_draw(labels[0], size);
    translate_in_pixels({0.0, travel * k});
    if (show_middle_labels) gltext_draw(labels[1], size);
    translate_in_pixels({0.0, travel * (1.0 - k)});
    gltext_draw(labels[2], size);
    pop_matrix();
}

// Minimum at the left, then the middle and the maximum each half the
// remaining width further right.
void kvn_splinecontrol::draw_time_labels(double b, double screen_w, float font_size) {
    // Keeps six font sizes free for the last text: with screen_w 324, b 24 and size 12 the step is
    // 114, giving starts at 24, 138 and 252. Unlike the value labels, the middle ignores its
    // value's share of the range.
    const double step = (screen_w - b - font_size * 12.0 * 0.5) * 0.5;
    const auto size = static_cast<int>(font_size);
    push_matrix();
    translate_in_pixels({b, 0.0});
    gltext_draw(labels[3], size);
    translate_in_pixels({step, 0.0});
    if (show_middle_labels) gltext_draw(labels[4], size);
    translate_in_pixels({step, 0.0});
    gltext_draw(labels[5], size);
    pop_matrix();
}

void kvn_splinecontrol::handle_mouseevent(const t_widget_mouse_event& event) {
    kvn_widget::handle_mouseevent(event);
    // The target hears of each event, with its kind as the last field, before the switch acts, so
    // get_position() called from there still gives the position from before a move.
    if (const kvn_wptr<kvn_widget> receiver = get_target()) {
        receiver->receive_notification(t_widget_notification{static_cast<float>(get_target_index()), get_value(), 0.0f,
                                                             static_cast<float>(event.kind)});
    }
    switch (event.kind) {
        case -1: {
            const kvn_rect& area = scrub_area.get_screen_rect();
            const float width = area.x2 - area.x1;
            // For an area from 100 to 300, x = 150 gives 0.25; a mouse outside the area gives 0 or
            // 1. An area without width keeps the old position.
            if (width > 0.0f) position = std::clamp((static_cast<float>(event.x) - area.x1) / width, 0.0f, 1.0f);
            break;
        }
        case t_widget_mouse_event::kind_release: kvn_pivot::clear_selection(); break;
        case 2: get_zoom_control().reset(0); break;
        case 7: {
            const kvn_rect& own = screen_rect;
            // The popup point is measured from 24 pixels right of and 12 above the widget's lower
            // corner, then clamped to the unit square: in a widget 224 wide, x 124 from the left
            // gives 0.5. A widget too small for these margins keeps the previous point.
            const float w = own.x2 - own.x1 - 24.0f;
            const float h = own.y2 - own.y1 - 12.0f;
            if (w > 0.0f && h > 0.0f) {
                popup_mouse_position = {std::clamp((static_cast<float>(event.x) - own.x1 - 24.0f) / w, 0.0f, 1.0f),
                                        std::clamp((static_cast<float>(event.y) - own.y1 - 12.0f) / h, 0.0f, 1.0f)};
            }
            break;
        }
        default: break;
    }
}
