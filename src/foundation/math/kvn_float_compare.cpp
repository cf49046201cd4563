/*
 * Each test is false when the difference is NaN, so a NaN or two equal infinities compare as
 * unequal.
 */
#include "foundation/math/kvn_float_compare.h"

#include <cfloat>
#include <cmath>

bool float_equals(float a, float b) {
    static const float tolerance = FLT_EPSILON;
    const float difference = a - b;
    return std::fabs(difference) < tolerance;
}

bool double_equals(double a, double b) {
    static const double tolerance = DBL_EPSILON;
    return std::fabs(a - b) < tolerance;
}
