// The pivot's OpenGL drawing: its widget inside its own transform, and the
// handle square of fixed pixel size.
#include <GL/glew.h>

#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_state.h"
#include "widgets/pivots/kvn_pivot.h"

namespace {

const kvn_color pivot_selected_color{1.0f, 1.0f, 0.0f, 1.0f};
const kvn_color pivot_unselected_color{0.75f, 0.75f, 0.75f, 1.0f};

}  // namespace

void kvn_pivot::draw_transformed(bool push) {
    if (push) {
        matrix_mode_modelview();
        push_matrix();
    }
    translate_matrix(x, y, z);
    scale_matrix(scale, scale, 1.0f);
    pixel_factor = {1.0, 1.0};
    kvn_widget::draw();
    if (push) pop_matrix();
}

void kvn_pivot::draw_handle(double width_px, double height_px, bool outline) {
    matrix_mode_modelview();
    push_matrix();
    translate_matrix(x, y, z);
    scale_matrix(scale, scale, 1.0f);
    if (!standalone) {
        const bool selected = is_selected(this);
        if (selected || !keeps_drawing_colour) set_color(selected ? pivot_selected_color : pivot_unselected_color);
    }
    // The ratio of the matrix before and after the pixel scale turns a drag
    // in pixels into the parent's units although the square keeps its size.
    const auto before = get_matrix_copy_double(GL_MODELVIEW_MATRIX);
    const double dpi = get_dpi_scale();
    apply_pixel_scale({width_px * dpi, height_px * dpi});
    const auto after = get_matrix_copy_double(GL_MODELVIEW_MATRIX);
    pixel_factor = {after[0] / before[0], after[5] / before[5]};
    gl_disable(GL_TEXTURE_2D);
    gl_disable(GL_TEXTURE_RECTANGLE);
    kvn_widget::draw();
    if (outline) {
        set_color(pivot_unselected_color);
        draw_outline();
    }
    pop_matrix();
}
