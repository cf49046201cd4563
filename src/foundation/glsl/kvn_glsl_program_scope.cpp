/*
 * Ties a bound shader program to a C++ scope and writes its uniforms through locations looked up
 * by name in the proxy. Each setter returns the scope itself, so calls can be chained.
 */
#include "foundation/glsl/kvn_glsl_program_scope.h"

#include <wx/string.h>

#include "foundation/gl/kvn_gl_dispatch.h"
#include "foundation/glsl/kvn_glslproxy.h"

// The proxy is held by reference and must outlive the scope.
glsl_program_scope::glsl_program_scope(kvn_glslproxy& proxy) : proxy_(proxy) {
    kvn_gl.UseProgram(proxy_.get_program());
}

// Binds 0 rather than the program bound before, so an inner scope leaves an outer one without its
// program. On a chained temporary this runs at the end of the statement; to draw with the program,
// keep a named scope.
glsl_program_scope::~glsl_program_scope() { kvn_gl.UseProgram(0); }

GLint glsl_program_scope::location(const char* name) {
    return proxy_.get_uniform_location(wxString::FromUTF8(name), true);
}

glsl_program_scope& glsl_program_scope::set_uniform_float(const char* name, float value) {
    // glUniform calls act on the program in use, so this one must still be bound. GL silently
    // ignores a location of -1.
    glUniform1f(location(name), value);
    return *this;
}

glsl_program_scope& glsl_program_scope::set_uniform_int(const char* name, std::int32_t value) {
    glUniform1i(location(name), value);
    return *this;
}

glsl_program_scope& glsl_program_scope::set_uniform_int(const char* name, std::uint32_t value) {
    // Values above 2147483647 turn negative: 4294967295 arrives as -1.
    glUniform1i(location(name), static_cast<GLint>(value));
    return *this;
}

glsl_program_scope& glsl_program_scope::set_uniform_vec2(const char* name, std::int32_t x, std::int32_t y) {
    // The integer call needs an ivec2 in the shader; GL rejects it for a float vec2.
    glUniform2i(location(name), x, y);
    return *this;
}

glsl_program_scope& glsl_program_scope::set_uniform_vec4(const char* name, float x, float y, float z, float w) {
    glUniform4f(location(name), x, y, z, w);
    return *this;
}
