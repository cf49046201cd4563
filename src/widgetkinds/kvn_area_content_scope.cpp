#include "widgetkinds/kvn_area_content_scope.h"

#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_matrix_scope.h"
#include "widgetkinds/kvn_draggeablearea_navigatable.h"

namespace {

// The content stays this many pixels (times the DPI scale) inside the area.
constexpr float content_scope_inset_pixels = 15.0f;
// The navigator keeps this many more pixels from the area's corner.
constexpr float content_scope_navigator_gap_pixels = 2.0f;
// The navigator's box in the area's units, and the depth it is drawn at.
constexpr float content_scope_navigator_width = 6.0f;
constexpr float content_scope_navigator_height = 4.0f;
constexpr float content_scope_front_depth = 0.5f;

}  // namespace

kvn_area_content_scope::kvn_area_content_scope(kvn_draggeablearea_navigatable& area) : area_(area) {
    kvn_rect clip = area.get_screen_rect();
    clip.inset(content_scope_inset_pixels * get_dpi_scale());
    scissor_.emplace(clip);
}

void kvn_area_content_scope::end() {
    if (!scissor_) return;
    {
        const gl_matrix_scope in_front;
        translate_matrix(0.0f, 0.0f, content_scope_front_depth);
        area_.draw_drag_rect();
        const gl_matrix_scope at_corner;
        const kvn_rect& box = area_.get_bbox();
        translate_matrix(box.x2, box.y2, 0.0f);
        if (area_.is_navigator_shown()) draw_navigator();
    }
    scissor_.reset();
}

void kvn_area_content_scope::draw_navigator() {
    const gl_matrix_scope navigator_box;
    translate_matrix(-content_scope_navigator_width, -content_scope_navigator_height, 0.0f);
    scale_matrix(content_scope_navigator_width, content_scope_navigator_height, 1.0f);
    kvn_navigator& navigator = area_.get_navigator();
    const double gap = content_scope_inset_pixels * get_dpi_scale() + content_scope_navigator_gap_pixels;
    navigator.translate_in_pixels({-gap, -gap});
    navigator.draw();
}
