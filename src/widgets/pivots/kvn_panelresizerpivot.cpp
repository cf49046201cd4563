/*
 * Draws a panel's resize handle and reports its drags. The drawing goes through draw_handle even
 * though its square is invisible, because that call also refreshes the pixel_factor with which the
 * base class converts drags.
 */
#include "widgets/pivots/kvn_panelresizerpivot.h"

#include <wx/gdicmn.h>

#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/desktop/kvn_main_frame.h"
#include "foundation/gl/kvn_gl_depth_offset_scope.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_state.h"
#include "widgets/events/kvn_mouse_dispatch.h"
#include "widgets/kvn_app_context.h"
#include "widgets/skin/kvn_skin_atlas.h"

namespace {

// The icon's size in pixels, taken at the first drawing of any resizer.
double resizer_icon_size_px() {
    // Being static, the size is computed once and does not follow a later change of the DPI scale.
    static const double size = kvn_panelresizerpivot::handle_size_px * get_dpi_scale();
    return size;
}

}  // namespace

kvn_panelresizerpivot::kvn_panelresizerpivot()
    : kvn_pivot(true),
      handle_width_px(handle_size_px * get_dpi_scale()),
      handle_height_px(handle_size_px * get_dpi_scale()) {}

void kvn_panelresizerpivot::draw() {
    // A clear colour fills nothing: only the icon shows.
    set_color(kvn_color{0.0f, 0.0f, 0.0f, 0.0f});
    translate_in_pixels({-handle_width_px, 0.0});
    draw_handle(handle_width_px, handle_height_px, false);
    const gl_depth_offset_scope above(gl_depth_offset_scope::layer_step);
    matrix_mode_modelview();
    push_matrix();
    translate_matrix(x, y, z);
    // The icon's side grows with the box width: at a DPI scale of 2, a box 1 wide gives 1 * 15 * 2
    // = 30.
    const double side = static_cast<float>((bbox.x2 - bbox.x1) * resizer_icon_size_px());
    apply_rect_transform({0.0, 0.0}, {side, side}, bbox);
    if (const kvn_skin_atlas* skin = kvn_app_context::current().skin()) skin->draw_pivot_handle();
    pop_matrix();
}

void kvn_panelresizerpivot::handle_mouseevent(const t_widget_mouse_event& event) {
    if (!is_point_on_canvas(wxPoint(event.x, event.y))) return;
    // The base moves x and y first, so the target already finds the new position when the
    // notification below arrives.
    kvn_pivot::handle_mouseevent(event);
    if (event.kind == kvn_mouse_kind::drag) sends(kind_handle_dragged);
}
