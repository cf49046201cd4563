// Maps a source rectangle onto a pixel rectangle through the current
// matrix: with s = get_modelview_scale_pixels(), translates by
// (x / s.x, y / s.y, 0), then scales by (width / (source width * s.x),
// height / (source height * s.y), 1); a negative width or height scales
// that axis by 1 instead. Both through the GL state layer. Afterwards the
// source rectangle covers the rectangle at (x, y) of the given size in
// pixels. The widget base's apply_rect_transform is this function.
// GUI thread only, with the program's GL context current.
#pragma once
#include "foundation/math/kvn_rect.h"

void apply_rect_transform(double x, double y, double width, double height, const kvn_rect& source);
