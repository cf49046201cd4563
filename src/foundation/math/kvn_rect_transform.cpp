/*
 * Turns pixel positions and sizes into matrix units by dividing by the current modelview scale.
 * With a scale of 2, x = 100 translates by 50, and a source width of 10 shown 200 pixels wide is
 * scaled by 10.
 */
#include "foundation/math/kvn_rect_transform.h"

#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/gl/kvn_gl_matrix.h"

void apply_rect_transform(double x, double y, double width, double height, const kvn_rect& source) {
    const auto [scale_x, scale_y] = get_modelview_scale_pixels();
    translate_matrix(static_cast<float>(x / scale_x), static_cast<float>(y / scale_y), 0.0f);
    const double source_width = source.x2 - source.x1;
    const double source_height = source.y2 - source.y1;
    const double factor_x = width < 0.0 ? 1.0 : width / (source_width * scale_x);
    const double factor_y = height < 0.0 ? 1.0 : height / (source_height * scale_y);
    scale_matrix(static_cast<float>(factor_x), static_cast<float>(factor_y), 1.0f);
}
