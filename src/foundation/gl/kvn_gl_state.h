// The GL state layer: drawing code sets the current colour, the viewport
// and GL capabilities here, never directly, so that the shadow copies stay
// right and calls that would change nothing are left out. Matrices are in
// kvn_gl_matrix.h, the scissor in kvn_gl_scissor.h, the scoped guards in
// their own headers. GL errors are not checked.
//
// GUI thread only, with the program's GL context current.
#pragma once
#include <GL/glew.h>

#include "foundation/gl/kvn_gl_shadow.h"
#include "foundation/math/kvn_color.h"
#include "foundation/math/kvn_rect.h"

// Colour. set_color calls glColor4f unless all four components equal the
// current colour within float_equals. The current colour starts at
// (0, 0, 0, 0), so that colour as the first one makes no call.
void set_color(const kvn_color& color);
kvn_color get_current_color();

// Viewport: x, y, width and height, each truncated toward zero; always
// calls glViewport. set_viewport takes the rectangle in position-size form
// (x1 = x, y1 = y, x2 = width, y2 = height).
void set_viewport(const kvn_rect& position_size);
void set_viewport_int(int x, int y, int width, int height);
kvn_gl_area get_viewport();
kvn_rect get_viewport_rect();  // position-size form

// Capabilities (glEnable/glDisable) through a map of their states.
// get_gl_capability asks GL (glGetBooleanv) only when the map has no entry
// yet. set_gl_capability returns the previous state and calls GL only on a
// change; GL_TEXTURE_2D and GL_TEXTURE_RECTANGLE bypass the map: they are
// switched every time and their "previous" state is the opposite of on.
bool get_gl_capability(GLenum capability);
bool set_gl_capability(GLenum capability, bool on);
void gl_enable(GLenum capability);
void gl_disable(GLenum capability);

// glGetBooleanv, without the map.
bool get_gl_boolean(GLenum name);
