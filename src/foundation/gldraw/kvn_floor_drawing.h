// Floors for 3D views: a scale along the four axis directions, the checker
// floor and an XZ grid with coloured axes. Colours, matrices and
// capabilities go through the GL state layer; the client vertex array must
// be enabled. GUI thread only, with the program's GL context current.
#pragma once
#include "foundation/math/kvn_color.h"

// Draws the one-unit floor scale (marks at every tenth, longer at 0 and
// 0.5) along +Y, -X, -Y and +X, starting at distance 1, while size / 2
// exceeds the distance. Depth testing is off and line smoothing on for the
// drawing; both are restored afterwards.
void draw_floor_grid(double size);

// Draws the media cache's checker texture into the rectangle of the given
// size centred on the origin (z = 0), one unit per checker square.
void draw_checker_floor(double width, double height);

// Draws a grid of size x size units in the plane y = 0, centred on the
// origin, one line per unit in color; for an even size the lines through
// the origin are highlighted: along Z in green, along X in dark red, both
// at line width 2. An odd size has no line through the origin and draws
// every line in color. Throws std::invalid_argument for a negative size.
void draw_axis_grid(int size, const kvn_color& color);
