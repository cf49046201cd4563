// The OpenGL entry points of the GL state layer, in one table.
//
// The layer and the drawing helpers built on it call GL as
//     kvn_gl.Enable(GL_BLEND);
// The table is filled at compile time with entry points that forward to the
// driver (through GLEW for the functions GLEW loads), so the program pays
// one indirect call per GL call and nothing else: no check, no counting.
// A test may replace entries for the life of a scope (to count calls, or
// to run the shadow logic without a context) and must put the saved table
// back afterwards. GUI thread only, like all GL.
#pragma once
#include <GL/glew.h>

struct kvn_gl_api {
#define KVN_GL_FUNCTION(result, name, parameters, arguments) result(GLAPIENTRY* name) parameters;
#include "foundation/gl/kvn_gl_functions.def"
#undef KVN_GL_FUNCTION
};

extern kvn_gl_api kvn_gl;

// The table as the program starts with it: every entry forwards to GL.
const kvn_gl_api& kvn_gl_driver_api();
