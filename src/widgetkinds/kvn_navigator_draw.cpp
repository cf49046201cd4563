// Drawing of the navigator: background and frame, its name in the lower
// left corner, the marked visible part, and the row of buttons along the
// upper edge, ending at the right edge.
#include <GL/glew.h>

#include <array>
#include <cmath>

#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/gl/kvn_gl_capability_guard.h"
#include "foundation/gl/kvn_gl_depth_offset_scope.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_matrix_scope.h"
#include "foundation/gl/kvn_gl_scissor_scope.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/text/kvn_gltext_draw.h"
#include "foundation/text/kvn_ui_font.h"
#include "widgetkinds/buttons/kvn_addbutton.h"
#include "widgetkinds/buttons/kvn_arrowbutton.h"
#include "widgetkinds/buttons/kvn_subtractbutton.h"
#include "widgetkinds/kvn_navigator.h"

namespace {

// The name sits this many pixels in from the lower left corner.
constexpr double navigator_name_inset = 5.0;
constexpr int navigator_button_count = 6;

// The side of a button in pixels, fixed at the first drawing.
int navigator_button_pixels() {
    static const int side = static_cast<int>(get_dpi_scale() * 10.0f);
    return side;
}

}  // namespace

void kvn_navigator::draw() {
    const gl_capability_guard no_depth_test(GL_DEPTH_TEST, false);
    set_color(background_color);
    draw_area_rect(!dragging_view);
    set_color(frame_color);
    bbox.draw_outline();
    draw_name();
    draw_visible_part();
    draw_buttons();
}

void kvn_navigator::draw_name() {
    const gl_scissor_scope saved = save_scissor_state();
    apply_scissor_clipped();
    set_color(background_color);
    // From the window's origin: the offsets are window pixels.
    const gl_matrix_scope window_origin(gl_matrix_scope::identity);
    gltext_draw_at(static_cast<int>(ui_font_size_normal()), std::floor(screen_rect.x1 + navigator_name_inset),
                   std::floor(screen_rect.y1 + navigator_name_inset), gltext_code_page_text(get_name()).c_str());
}

void kvn_navigator::draw_visible_part() {
    if (!view_clamped.not_equals(full_area)) return;
    set_color(visible_fill_color);
    view_clamped.draw_filled();
    set_color(visible_outline_color);
    view_clamped.draw_outline();
}

void kvn_navigator::draw_buttons() {
    const double m = navigator_button_pixels();
    const gl_depth_offset_scope in_front(gl_depth_offset_scope::layer_step);
    const gl_matrix_scope button_scale;
    apply_pixel_scale({m, m});
    translate_in_pixels({0.0, screen_rect.height() - m});
    const gl_matrix_scope row;
    translate_in_pixels({screen_rect.width() - navigator_button_count * m, 0.0});
    const std::array<kvn_widget*, navigator_button_count> buttons = {arrow_left.get(),     arrow_right.get(),
                                                                     arrow_up.get(),       arrow_down.get(),
                                                                     zoom_in_button.get(), zoom_out_button.get()};
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        set_color(button_tint);
        buttons[i]->draw();
        if (i + 1 < buttons.size()) translate_matrix(buttons[i]->get_width(), 0.0f, 0.0f);
    }
}
