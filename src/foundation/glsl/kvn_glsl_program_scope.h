// Binds a proxy's program for the life of the scope and sets its uniforms
// by name, in a chain:
//     glsl_program_scope(outline)
//         .set_uniform_vec2("rendersize", width, height)
//         .set_uniform_float("outline_width", 2.0f);
// Locations are remembered in the proxy, so GL is asked once per name.
// GUI thread only, with the program's GL context current.
#pragma once
#include <GL/glew.h>

#include <cstdint>

class kvn_glslproxy;

class glsl_program_scope {
public:
    // Binds the proxy's program (also when the proxy is not valid).
    explicit glsl_program_scope(kvn_glslproxy& proxy);
    // Binds program 0.
    ~glsl_program_scope();
    glsl_program_scope(const glsl_program_scope&) = delete;
    glsl_program_scope& operator=(const glsl_program_scope&) = delete;

    glsl_program_scope& set_uniform_float(const char* name, float value);                        // glUniform1f
    glsl_program_scope& set_uniform_int(const char* name, std::int32_t value);                   // glUniform1i
    glsl_program_scope& set_uniform_int(const char* name, std::uint32_t value);                  // glUniform1i
    glsl_program_scope& set_uniform_vec2(const char* name, std::int32_t x, std::int32_t y);      // glUniform2i
    glsl_program_scope& set_uniform_vec4(const char* name, float x, float y, float z, float w);  // glUniform4f

private:
    GLint location(const char* name);

    kvn_glslproxy& proxy_;
};
