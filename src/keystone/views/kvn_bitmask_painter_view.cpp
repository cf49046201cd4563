/*
 * Links the painter to the view's unit square in both directions. Each frame measure must run
 * first: it records the square's screen rectangle, which the mouse handling and the outline width
 * then rely on. The view's output frame is drawn next, hiding the coordinate pass, and
 * draw_overlay puts the visible mask, outline and pen on top.
 */
#include "keystone/views/kvn_bitmask_painter_view.h"

#include <GL/glew.h>

#include <cmath>

#include "foundation/gl/kvn_gl_matrix_scope.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/math/kvn_color.h"
#include "keystone/elements/kvn_bitmask_painter.h"
#include "keystone/kvn_keystone2.h"
#include "widgets/events/kvn_widget_mouse_event.h"

namespace {

// Layer steps in z between the painter's drawings, as the views step.
constexpr double painter_view_step = 1e-4;

}  // namespace

kvn_bitmask_painter_view::kvn_bitmask_painter_view(kvn_keystone2& editor)
    : editor_(editor), painter_(editor.bitmask_painter()) {}

// The coordinates are ignored; only a panning view turns the hit down.
bool kvn_bitmask_painter_view::hit_test(int /*x*/, int /*y*/) const { return editor_.no_view_is_panning(); }

void kvn_bitmask_painter_view::handle_mouseevent(const t_widget_mouse_event& event) {
    kvn_widget::handle_mouseevent(event);
    const kvn_rect& rect = get_screen_rect();
    const double width = rect.x2 - rect.x1;
    const double height = rect.y2 - rect.y1;
    // No area means there is nothing to scale by, and the divisions below would fail.
    if (width == 0.0 || height == 0.0) return;
    // Width keeps its sign, so a mirrored rectangle works too: from 500 to 100, an event at 400
    // gives -100 / -400 = 0.25.
    const double view_x = (event.x - rect.x1) / width;
    const double view_y = (event.y - rect.y1) / height;
    const bool over = view_x >= 0.0 && view_x <= 1.0 && view_y >= 0.0 && view_y <= 1.0;
    // Events outside the square are passed on as well, with over false.
    painter_.handle_mouse(event.kind, view_x, view_y, std::fabs(width), over);
}

void kvn_bitmask_painter_view::measure(bool hovered, std::pair<int, int> pointer) {
    set_bbox(kvn_rect(0.0f, 0.0f, 1.0f, 1.0f));
    // Transparent: the base records the screen rectangle and fills nothing.
    set_color(kvn_color{0.0f, 0.0f, 0.0f, 0.0f});
    // Has to come before the hover test, so that the screen rectangle is also up to date while the
    // pointer is elsewhere.
    kvn_widget::draw();
    if (!hovered) return;
    if (painter_.draw_coordinate_pass()) painter_.measure_cursor(pointer.first, pointer.second);
}

void kvn_bitmask_painter_view::draw_overlay(double aspect) {
    // Keeps the z steps below local to this call.
    const gl_matrix_scope layers;
    painter_.draw_mask();
    glTranslated(0.0, 0.0, painter_view_step);
    painter_.draw_polygon_outline(std::fabs(get_screen_rect().x2 - get_screen_rect().x1));
    glTranslated(0.0, 0.0, painter_view_step);
    painter_.draw_pen_cursor(false, aspect);
}
