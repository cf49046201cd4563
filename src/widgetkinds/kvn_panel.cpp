/*
 * Keeps a panel's box, its resizer handle and its scrollbar in step. Sizes set by the owner go
 * into both bbox and initial_rect, and initial_rect then bounds the drags that arrive through
 * receive_notification. The scroll position is not stored: it is the scrollbar's value turned
 * round, in reading as well as in scroll_to.
 */
#include "widgetkinds/kvn_panel.h"

#include <algorithm>
#include <cmath>

#include "foundation/gl/kvn_gl_depth_offset_scope.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_matrix_scope.h"
#include "foundation/math/kvn_float_compare.h"
#include "foundation/system/kvn_shell_state.h"
#include "widgets/kvn_fade_kind.h"
#include "widgets/kvn_target_notification.h"
#include "widgets/kvn_value_fade.h"

namespace {

// value between two bounds given in either order.
float panel_clamp_between(float value, float bound_a, float bound_b) {
    return std::clamp(value, std::min(bound_a, bound_b), std::max(bound_a, bound_b));
}

}  // namespace

kvn_panel::kvn_panel() {
    // Value 1 is the top, so a new panel starts at scroll position 0; the page of 4 in 10 gives a
    // thumb of 0.4.
    scrollbar.setValue(1.0f);
    scrollbar.set_page(4, 10);
    resizer.set_target(self(), resizer_index);
}

// ---- sizes the owner sets ------------------------------------------------------

void kvn_panel::set_x2(float x) {
    bbox.x2 = x;
    initial_rect.x1 = bbox.x1;
    initial_rect.x2 = x;
    place_resizer_at_lower_edge();
}

void kvn_panel::set_y2(float y) {
    // The current lower edge becomes the limit too: once a drag has moved y1 to -50, a call here
    // makes -50 the highest edge the handle allows.
    initial_rect.y1 = bbox.y1;
    bbox.y2 = y;
    initial_rect.y2 = y;
    place_resizer_at_lower_edge();
}

kvn_rect& kvn_panel::set_bbox(const kvn_rect& r) {
    bbox = r;
    initial_rect = bbox;
    place_resizer_at_lower_edge();
    return bbox;
}

bool kvn_panel::is_initial_width() const { return float_equals(initial_rect.x2, bbox.x2); }

void kvn_panel::restore_initial_width() { bbox.x2 = initial_rect.x2; }

float kvn_panel::apply_max_size() {
    // Only the size of max_rect counts here, while follow_resizer takes its edges as positions.
    // initial_rect stays as it was, so restore_initial_width can still bring the old width back.
    bbox.x2 = bbox.x1 + max_rect.width();
    bbox.y1 = bbox.y2 - max_rect.height();
    resizer.set_position_xy(bbox.x2, bbox.y1);
    return bbox.height();
}

// ---- resizing by the user --------------------------------------------------------

void kvn_panel::receive_notification(const t_widget_notification& n) {
    // The box is changed before the notification goes on, so the target already finds the new
    // size.
    if (n.id == static_cast<float>(resizer_index) && n.kind == kvn_pivot::kind_handle_dragged) follow_resizer();
    notify_widget_target(target, target_index, 0.0f, n.kind);
}

void kvn_panel::follow_resizer() {
    // With initial x2 = 200 and a limit of 1000, a handle at 150 gives 200 and one at 1200 gives
    // 1000. Writing the result back keeps the handle on the edge, also when the width is locked.
    const float x = lock_width ? bbox.x2 : panel_clamp_between(resizer.get_x(), initial_rect.x2, max_rect.x2);
    bbox.x2 = x;
    resizer.set_x(x);
    const float y = lock_height ? bbox.y1 : panel_clamp_between(resizer.get_y(), initial_rect.y1, max_rect.y1);
    bbox.y1 = y;
    resizer.set_y(y);
}

// ---- scrolling ---------------------------------------------------------------------

float kvn_panel::get_scroll_position() const { return 1.0f - scrollbar.get_value(); }

void kvn_panel::scroll_to(float p) {
    // A NaN compares false with both bounds, so the clamp would let it through as the fade's end
    // value.
    if (std::isnan(p)) return;
    const float to = std::clamp(p, 0.0f, 1.0f);
    // A p of 0.25 makes the bar's value run to 0.75, beginning at its present value even if an
    // earlier scroll has not finished.
    scrollbar.get_value_fade().start(static_cast<double>(kvn_shell::engine_time_ms()), scrollbar.get_value(), 0.0,
                                     scroll_duration_ms, 1.0 - to, kvn_fade_kind::linear_to_rate);
}

// ---- drawing -------------------------------------------------------------------------

void kvn_panel::draw() {
    matrix_mode_modelview();
    const gl_matrix_scope matrix;
    kvn_widget::draw();
    const bool with_scrollbar = show_scrollbar && screen_rect.height() > scrollbar_min_height_px;
    const bool with_resizer = !(lock_width && lock_height);
    const gl_depth_offset_scope scrollbar_layer(with_scrollbar ? gl_depth_offset_scope::layer_step : 0.0f);
    if (with_scrollbar) draw_scrollbar();
    const gl_depth_offset_scope resizer_layer(with_resizer ? 2.0f * gl_depth_offset_scope::layer_step : 0.0f);
    if (with_resizer) draw_resizer();
}

void kvn_panel::draw_scrollbar() {
    const gl_matrix_scope placed;
    // The bar is as high as the panel. It lies left of its origin only when
    // its box starts at x = 0, so it takes the panel's box moved there.
    scrollbar.set_bbox(kvn_rect(0.0f, bbox.y1, bbox.width(), bbox.y2));
    translate_matrix(bbox.x2, 0.0f, 0.0f);
    scrollbar.draw();
}

void kvn_panel::draw_resizer() {
    // The resizer leaves its own translation on the matrix.
    const gl_matrix_scope placed;
    // set_x2, set_bbox and restore_initial_width leave the handle's x alone; it catches up with
    // the right edge here.
    resizer.set_x(bbox.x2);
    resizer.draw();
}
