// Tolerance comparisons used everywhere in place of == on floating-point
// values. Both tolerances are absolute, not relative, and strict:
// values exactly one epsilon apart are not equal.
#pragma once

// |a - b| < FLT_EPSILON, the difference taken in single precision.
bool float_equals(float a, float b);

// |a - b| < DBL_EPSILON.
bool double_equals(double a, double b);
