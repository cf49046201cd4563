/*
 * Starts GLEW, compares the required extension names with those of the OpenGL context and of GLX,
 * and words the result for the user. kvn_check_gl_extensions needs a current context. An empty
 * report means that nothing is missing, and kvn_missing_extensions_message then returns an empty
 * text too.
 */
#include "app/kvn_gl_extension_check.h"

#include <GL/glew.h>

#include <algorithm>

#include "platform/display/kvn_glx_extensions.h"

namespace {

// Compares whole names, so a longer name that merely begins with the wanted one does not count.
bool names(const std::vector<std::string>& list, std::string_view name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// The context's list: one name at a time where the context has the indexed
// query (GL 3.0 and later), else the one blank-separated string.
std::vector<std::string> current_context_extensions() {
    GLint count = 0;
    // glGetStringi is a pointer that GLEW fills in, hence the test before use. When it is skipped,
    // count stays 0 and the single string is read below.
    if (GLEW_VERSION_3_0 && glGetStringi) glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    if (count > 0) {
        std::vector<std::string> list;
        list.reserve(static_cast<std::size_t>(count));
        for (GLint i = 0; i < count; ++i) {
            const GLubyte* name = glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i));
            // A std::string must not be built from a null pointer, so an index without a name is
            // left out.
            if (name) list.emplace_back(reinterpret_cast<const char*>(name));
        }
        return list;
    }
    // Null in a core profile, where this query is an error; the list is then empty.
    const GLubyte* all = glGetString(GL_EXTENSIONS);
    return all ? kvn_split_extension_string(reinterpret_cast<const char*>(all)) : std::vector<std::string>();
}

}  // namespace

// The array is static, so the returned reference stays valid. Its length is part of the return
// type and must change with the list.
const std::array<std::string_view, 9>& kvn_required_gl_extensions() {
    static constexpr std::array<std::string_view, 9> required = {
        "GL_ARB_fragment_shader",     "GL_ARB_vertex_shader",       "GL_ARB_geometry_shader4",
        "GL_ARB_tessellation_shader", "GL_ARB_shader_objects",      "GL_ARB_shading_language_100",
        "GL_ARB_pixel_buffer_object", "GL_ARB_texture_compression", "GL_ARB_texture_non_power_of_two"};
    return required;
}

std::string kvn_gl_extension_report(bool glew_ok, std::string_view glew_error,
                                    const std::vector<std::string>& context_extensions,
                                    const std::vector<std::string>& window_system_extensions) {
    std::string report;
    // A GLEW failure does not end the report; the names are still checked below.
    if (!glew_ok) {
        report += "OpenGL Extensions Init Error: ";
        report += glew_error;
        report += "\n\n";
    }
    for (std::string_view name : kvn_required_gl_extensions()) {
        // Either list is enough.
        if (names(context_extensions, name) || names(window_system_extensions, name)) continue;
        report += "Driver does not support OpenGL Extension ";
        report += name;
        report += "\n";
    }
    return report;
}

std::vector<std::string> kvn_split_extension_string(std::string_view text) {
    std::vector<std::string> list;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t start = text.find_first_not_of(' ', at);
        if (start == std::string_view::npos) break;
        // After the last name find returns npos, which min turns into the text's length. For "a
        // b" the first pass takes 0 to 1, the second 3 to 4.
        const std::size_t end = std::min(text.find(' ', start), text.size());
        list.emplace_back(text.substr(start, end - start));
        at = end;
    }
    return list;
}

std::string kvn_check_gl_extensions() {
    // The context may be a core or compatibility profile: let GLEW look up
    // every entry point the driver offers.
    glewExperimental = GL_TRUE;
    // A statement of its own, because the order in which call arguments are evaluated is not fixed
    // and current_context_extensions() relies on what glewInit sets up.
    const GLenum glew = glewInit();
    const char* glew_error = reinterpret_cast<const char*>(glewGetErrorString(glew));
    return kvn_gl_extension_report(glew == GLEW_OK, glew_error ? glew_error : "", current_context_extensions(),
                                   kvn_split_extension_string(kvn_glx_extension_string()));
}

std::string kvn_missing_extensions_message(std::string_view report) {
    if (report.empty()) return {};
    std::string message = "\n\nThere are OpenGL extensions missing on your system\n";
    message += report;
    message += "Get support at ";
    message += kvn_support_address;
    message += "\n";
    return message;
}
