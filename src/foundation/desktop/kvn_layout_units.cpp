/*
 * Converts between layout units and GL pixels. The conversions read the canvas size from the shell
 * on each call, so they follow a resize, while the two scale factors are cached from the main
 * frame.
 */
#include "foundation/desktop/kvn_layout_units.h"

#include <GL/glew.h>

#include <stdexcept>

#include <wx/window.h>

#include "foundation/desktop/kvn_main_frame.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/system/kvn_shell_state.h"

namespace {

double canvas_width() { return kvn_shell::canvas_width(); }
double canvas_height() { return kvn_shell::canvas_height(); }

}  // namespace

float get_content_scale() {
    // If the initialiser throws, the static stays uninitialised and the next call tries again;
    // after one success the value is fixed.
    static const float scale = static_cast<float>(registered_main_frame("layout units").GetContentScaleFactor());
    return scale;
}

float get_dpi_scale() {
    static const float scale = static_cast<float>(registered_main_frame("layout units").GetDPIScaleFactor());
    return scale;
}

double layout_units_per_pixel() { return layout_units_per_canvas_width / canvas_width(); }

double pixels_per_layout_unit() { return canvas_width() / layout_units_per_canvas_width; }

std::pair<double, double> pixels_to_layout(std::pair<double, double> pixels) {
    const double factor = layout_units_per_pixel();
    return {pixels.first * factor, pixels.second * factor};
}

// Flips y, so the layout's lower edge y2 becomes the smaller pixel y. On a 1700 x 1000 canvas
// units_high is 10, and (1, 2, 3, 4) becomes (100, 600, 300, 800). Width and height must both be
// nonzero, as each ends up in a divisor.
kvn_rect layout_to_pixels_rect(const kvn_rect& layout) {
    const double width = canvas_width();
    const double height = canvas_height();
    const double units_high = height * layout_units_per_canvas_width / width;
    return kvn_rect(static_cast<float>(layout.x1 / layout_units_per_canvas_width * width),
                    static_cast<float>((1.0 - layout.y2 / units_high) * height),
                    static_cast<float>(layout.x2 / layout_units_per_canvas_width * width),
                    static_cast<float>((1.0 - layout.y1 / units_high) * height));
}

std::pair<double, double> get_modelview_scale_pixels() {
    const kvn_mat4& modelview = get_current_matrix(GL_MODELVIEW_MATRIX);
    // Elements 0 and 5 are the x and y diagonal entries, which equal the scale only while the
    // matrix holds no rotation.
    const double pixels = pixels_per_layout_unit();
    return {modelview[0] * pixels, modelview[5] * pixels};
}
