#include "foundation/gl/kvn_gl_dispatch.h"

namespace {

// Each entry forwards to the GL function of the same name; functions that
// GLEW loads are looked up through GLEW's pointer at the time of the call,
// so the table is valid before glewInit has run.
constexpr kvn_gl_api driver_api = {
#define KVN_GL_FUNCTION(result, name, parameters, arguments) [] parameters -> result { return gl##name arguments; },
#include "foundation/gl/kvn_gl_functions.def"
#undef KVN_GL_FUNCTION
};

}  // namespace

constinit kvn_gl_api kvn_gl = driver_api;

const kvn_gl_api& kvn_gl_driver_api() { return driver_api; }
