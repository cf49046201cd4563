// Layout units: the user interface is laid out in units of which 17 span
// the main canvas's width, whatever its size; their y axis points down from
// the top, and the canvas is canvas_height x 17 / canvas_width units high.
// GL pixel coordinates have y pointing up from the bottom.
//
// The canvas size comes from the shell (kvn_shell::canvas_width/height).
// GUI thread only.
#pragma once
#include <utility>

#include "foundation/math/kvn_rect.h"

inline constexpr double layout_units_per_canvas_width = 17.0;

// The main frame's content scale and DPI scale factors, asked once at the
// first call and kept. Throws std::logic_error while the shell has
// registered no main frame.
float get_content_scale();
float get_dpi_scale();

double layout_units_per_pixel();  // 17 / canvas_width
double pixels_per_layout_unit();  // canvas_width / 17

// Both values times 17 / canvas_width.
std::pair<double, double> pixels_to_layout(std::pair<double, double> pixels);

// A rectangle in layout units (x1, y1, x2, y2, y down) as GL pixels (y up).
kvn_rect layout_to_pixels_rect(const kvn_rect& layout);

// Pixels per unit of the current model-view scale: elements 0 and 5 of the
// shadow model-view matrix, each times canvas_width / 17.
std::pair<double, double> get_modelview_scale_pixels();
