// The Akima spline of y over x through a table of points, in double
// precision. Slopes at the ends are extended linearly by two segments on
// each side. With only two points the curve is the straight line through
// them; a segment of zero width (two points sharing an x) counts as flat,
// so the curve takes the left point's value there and does not divide by 0.
#pragma once
#include <span>

// y at x = t for points given in increasing x. Throws std::invalid_argument
// when the tables differ in size or hold fewer than two points, and
// std::out_of_range when t lies outside [xs.front(), xs.back()].
double akima_interpolate(std::span<const double> xs, std::span<const double> ys, double t);
