/*
 * Turns stage sources into a linked program. Each present stage is compiled and attached, the
 * program is linked once, and then a loop checks the result and releases the shader objects.
 * Failure is judged by the link status alone, and the report collects both logs and reads the
 * source back from GL.
 */
#include "foundation/glsl/kvn_shader_link.h"

#include <string>
#include <vector>

#include "foundation/glsl/kvn_shader_error_text.h"
#include "foundation/report/kvn_report.h"

namespace {

constexpr GLsizei info_log_size = 1024;
constexpr GLsizei source_buffer_size = 0x100000;

std::string program_log(GLuint program) {
    std::vector<char> log(info_log_size, '\0');
    // GLEW's function pointers are null when the driver lacks the function; the log is then empty.
    // The zero-filled buffer keeps the result terminated, and longer logs are cut to 1023
    // characters.
    if (glGetProgramInfoLog != nullptr) glGetProgramInfoLog(program, info_log_size, nullptr, log.data());
    return log.data();
}

std::string shader_log(GLuint shader) {
    std::vector<char> log(info_log_size, '\0');
    if (glGetShaderInfoLog != nullptr) glGetShaderInfoLog(shader, info_log_size, nullptr, log.data());
    return log.data();
}

std::string shader_source(GLuint shader) {
    std::vector<char> text(source_buffer_size, '\0');
    GLsizei length = 0;
    glGetShaderSource(shader, source_buffer_size, &length, text.data());
    if (length <= 0) return {};
    return std::string(text.data(), static_cast<std::size_t>(length));
}

GLuint compile_stage(GLenum type, const std::string& text) {
    const GLuint shader = glCreateShader(type);
    const GLchar* source = text.c_str();
    // With no length array GL reads up to the terminating zero, which c_str() provides.
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    // The link status decides; the compile status only feeds the logs.
    GLint compiled = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    return shader;
}

}  // namespace

bool report_shader_load_error(const wxString& name, GLuint program, GLuint shader) {
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    // A linked program returns before any log is fetched, so the 1 MiB source buffer is allocated
    // just for failures.
    if (linked != 0) return true;
    KVN_ERROR(shader_load_error_text(name, program_log(program), shader_log(shader), shader_source(shader)));
    return false;
}

GLuint link_shader_program(wxString name, shader_stage_set stages) {
    if (!stages.has_any_source()) {
        KVN_ERROR(shader_without_source_text(name));
        return 0;
    }
    const GLuint program = glCreateProgram();
    const std::size_t count = shader_stage_types.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (stages.source[i].empty()) continue;
        stages.shader[i] = compile_stage(shader_stage_types[i], stages.source[i]);
        glAttachShader(program, stages.shader[i]);
    }
    glLinkProgram(program);
    for (std::size_t i = 0; i < count; ++i) {
        if (stages.shader[i] == 0) continue;
        // The link status belongs to the program, so each shader gets the same answer: on failure
        // the first present stage reports and the function returns, which keeps it to one report.
        const bool linked =
            report_shader_load_error(name + "/Shader type/" + wxString::Format("%zu", i), program, stages.shader[i]);
        // This must follow the report, which still queries the shader. GL merely marks an attached
        // shader for deletion and frees it once it is no longer attached to a program.
        glDeleteShader(stages.shader[i]);
        stages.shader[i] = 0;
        if (linked) continue;
        // Shaders after i have not been visited yet and would leak on the early return; those up
        // to i are already deleted or were never created.
        for (std::size_t j = i + 1; j < count; ++j) {
            if (stages.shader[j] != 0) glDeleteShader(stages.shader[j]);
        }
        glDeleteProgram(program);
        return 0;
    }
    return program;
}
