/*
 * Shifts the current matrix along z and back. Both calls act on whatever matrix is current then,
 * so pushes and mode changes in between must be undone first.
 */
#include "foundation/gl/kvn_gl_depth_offset_scope.h"

#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/math/kvn_float_compare.h"

gl_depth_offset_scope::gl_depth_offset_scope(float offset) {
    if (float_equals(offset, 0.0f)) return;
    translate_matrix(0.0f, 0.0f, offset);
    applied_ = offset;
}

gl_depth_offset_scope::~gl_depth_offset_scope() {
    if (float_equals(applied_, 0.0f)) return;
    translate_matrix(0.0f, 0.0f, -applied_);
}
