// The GL state layer's scissor: the scissor test flag (kept through the
// capability map, so GL_SCISSOR_TEST is switched only on a change) and the
// scissor rectangle (glScissor only on a change). gl_scissor_scope in
// kvn_gl_scissor_scope.h saves and restores both.
//
// GUI thread only, with the program's GL context current.
#pragma once
#include "foundation/gl/kvn_gl_shadow.h"
#include "foundation/math/kvn_rect.h"

void enable_scissor_test();
void disable_scissor_test();
bool is_scissor_enabled();

// Stores the rectangle and calls glScissor with the values truncated toward
// zero, unless all four equal the stored ones within float_equals.
void set_scissor_rect(float x, float y, float width, float height);
kvn_gl_area get_scissor_rect();
kvn_rect get_scissor_corners();  // (x, y, x + width, y + height)

// Turns the test off and stores the whole canvas (0, 0, canvas_width,
// canvas_height) as the rectangle, so a disabled scissor always leaves the
// whole canvas behind.
void disable_scissor_to_canvas();
