/*
 * Checks how missing OpenGL extensions are reported, first with made-up lists and then against the
 * running driver. The table tests feed a context list and a window-system list to the report
 * function and compare the whole text, so wording, order and line ends all count. The live test
 * takes the program's own report and expects the same text from a report built out of what glxinfo
 * prints. It therefore passes on a driver that lacks extensions too, as long as both sources
 * agree. It needs a display, a GL 3.2 compatibility context and the glxinfo tool.
 */
#include "app/kvn_gl_extension_check.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/kvn_test_gl.h"

namespace {

// Every needed extension but the ones named.
std::vector<std::string> all_but(std::initializer_list<std::string_view> missing) {
    // The extra name is not a required one, so each list built here also shows that unknown
    // extensions are ignored.
    std::vector<std::string> list = {"GL_EXT_something_else"};
    for (std::string_view name : kvn_required_gl_extensions()) {
        bool skip = false;
        // Names are matched whole. A misspelt name in missing would leave nothing out.
        for (std::string_view m : missing) skip = skip || m == name;
        if (!skip) list.emplace_back(name);
    }
    return list;
}

}  // namespace

TEST(GlExtensionReport, NamesExactlyWhatBothListsLack) {
    struct row {
        const char* what;
        bool glew_ok;
        std::vector<std::string> context;
        std::vector<std::string> window_system;
        std::string report;
    };
    // An extension counts as present when either list has it, and missing ones follow the order of
    // the required list. The last row guards against substring matching:
    // GL_ARB_texture_compression_bptc must not satisfy GL_ARB_texture_compression, so all nine
    // required names are reported.
    const std::vector<row> rows = {
        {"everything there", true, all_but({}), {}, ""},
        {"no geometry shaders",
         true,
         all_but({"GL_ARB_geometry_shader4"}),
         {"GLX_ARB_create_context"},
         "Driver does not support OpenGL Extension GL_ARB_geometry_shader4\n"},
        {"the window-system list makes up for the context's",
         true,
         all_but({"GL_ARB_geometry_shader4"}),
         {"GL_ARB_geometry_shader4"},
         ""},
        {"listed in report order, not list order",
         true,
         all_but({"GL_ARB_texture_non_power_of_two", "GL_ARB_fragment_shader"}),
         {},
         "Driver does not support OpenGL Extension GL_ARB_fragment_shader\n"
         "Driver does not support OpenGL Extension GL_ARB_texture_non_power_of_two\n"},
        {"a longer name does not count for a shorter one",
         true,
         {"GL_ARB_texture_compression_bptc", "GL_ARB_vertex_shader_extra"},
         {},
         "Driver does not support OpenGL Extension GL_ARB_fragment_shader\n"
         "Driver does not support OpenGL Extension GL_ARB_vertex_shader\n"
         "Driver does not support OpenGL Extension GL_ARB_geometry_shader4\n"
         "Driver does not support OpenGL Extension GL_ARB_tessellation_shader\n"
         "Driver does not support OpenGL Extension GL_ARB_shader_objects\n"
         "Driver does not support OpenGL Extension GL_ARB_shading_language_100\n"
         "Driver does not support OpenGL Extension GL_ARB_pixel_buffer_object\n"
         "Driver does not support OpenGL Extension GL_ARB_texture_compression\n"
         "Driver does not support OpenGL Extension GL_ARB_texture_non_power_of_two\n"},
    };
    for (const row& r : rows) {
        EXPECT_EQ(kvn_gl_extension_report(r.glew_ok, "", r.context, r.window_system), r.report) << r.what;
    }
}

TEST(GlExtensionReport, GlewFailureComesFirstThenTheMissingExtensions) {
    // The context list covers three of the nine required names and the window-system list four
    // others, which leaves two to report. A GLEW failure does not cut the extension check short.
    const std::string report = kvn_gl_extension_report(
        false, "Missing GL version", {"GL_ARB_fragment_shader", "GL_ARB_vertex_shader", "GL_ARB_tessellation_shader"},
        {"GL_ARB_shader_objects", "GL_ARB_shading_language_100", "GL_ARB_pixel_buffer_object",
         "GL_ARB_texture_compression"});
    EXPECT_EQ(report,
              "OpenGL Extensions Init Error: Missing GL version\n\n"
              "Driver does not support OpenGL Extension GL_ARB_geometry_shader4\n"
              "Driver does not support OpenGL Extension GL_ARB_texture_non_power_of_two\n");
    // With nothing missing, the GLEW error still makes the report non-empty.
    EXPECT_EQ(kvn_gl_extension_report(false, "Unknown error", all_but({}), {}),
              "OpenGL Extensions Init Error: Unknown error\n\n");
}

TEST(GlExtensionReport, SplitsBlankSeparatedLists) {
    // Double and trailing blanks must not produce empty names.
    EXPECT_EQ(kvn_split_extension_string("GLX_A  GLX_B GLX_C "), (std::vector<std::string>{"GLX_A", "GLX_B", "GLX_C"}));
    EXPECT_TRUE(kvn_split_extension_string("").empty());
    EXPECT_TRUE(kvn_split_extension_string("   ").empty());
}

TEST(GlExtensionReport, MessageFramesTheReportWithTheSupportAddress) {
    // An empty report gives an empty message, without the heading or the support line.
    EXPECT_EQ(kvn_missing_extensions_message(""), "");
    const std::string line = "Driver does not support OpenGL Extension GL_ARB_geometry_shader4\n";
    EXPECT_EQ(kvn_missing_extensions_message(line), "\n\nThere are OpenGL extensions missing on your system\n" + line +
                                                        "Get support at " + std::string(kvn_support_address) + "\n");
}

namespace {

// What glxinfo prints for the display of this process: its sections of
// comma-separated extension names, by heading ("OpenGL extensions",
// "GLX extensions", ...). Empty when it could not run.
struct glxinfo_result {
    // Stays false when the pipe can't be opened, so callers must test it before they use the
    // sections.
    bool ran = false;
    std::string output;
    std::map<std::string, std::vector<std::string>> sections;
};

glxinfo_result run_glxinfo() {
    glxinfo_result result;
    // Error output is merged in, so a failed run can show its reason in the assertion message.
    FILE* pipe = ::popen("glxinfo 2>&1", "r");
    if (!pipe) return result;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) result.output.append(buffer, n);
    // pclose() returns a wait status, not an exit code, and -1 on failure. The exit code is only
    // valid after WIFEXITED. A shell that can't find glxinfo exits non-zero, which also leaves ran
    // false.
    const int status = ::pclose(pipe);
    result.ran = status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;

    std::istringstream lines(result.output);
    std::string line;
    // Points into the map, whose elements stay in place when further headings are added. Null
    // means the current lines belong to no extension list.
    std::vector<std::string>* section = nullptr;
    while (std::getline(lines, line)) {
        // Only unindented lines can start or end a section. Indented and empty lines fall through
        // to the section that is open.
        if (!line.empty() && line[0] != ' ' && line[0] != '\t') {
            const std::string suffix = "extensions:";
            const bool heading = line.size() >= suffix.size() && line.ends_with(suffix);
            // Only the colon is dropped, so "GLX extensions:" is stored under "GLX extensions".
            // Any other unindented line closes the section, which keeps its indented lines out of
            // the lists.
            section = heading ? &result.sections[line.substr(0, line.size() - 1)] : nullptr;
            continue;
        }
        if (!section) continue;
        std::istringstream names(line);
        std::string name;
        // A line such as "    GL_A, GL_B, " splits into "    GL_A", " GL_B" and " ". The first two
        // are trimmed and the blank last piece is skipped.
        while (std::getline(names, name, ',')) {
            const auto start = name.find_first_not_of(" \t");
            if (start == std::string::npos) continue;
            const auto end = name.find_last_not_of(" \t");
            section->push_back(name.substr(start, end - start + 1));
        }
    }
    return result;
}

}  // namespace

TEST(GlExtensionCheck, LiveReportNamesWhatGlxinfoDoesNotList) {
    // The window must outlive the check below, which takes no arguments and so relies on the
    // current context.
    kvn_test::gl_window window;
    ASSERT_TRUE(window.ok()) << "no GL 3.2 compatibility context";
    const std::string live = kvn_check_gl_extensions();

    const glxinfo_result glxinfo = run_glxinfo();
    ASSERT_TRUE(glxinfo.ran) << "glxinfo could not run:\n" << glxinfo.output;
    // The compatibility-profile list (the context the program makes) and
    // the window-system list of the same display.
    ASSERT_TRUE(glxinfo.sections.count("OpenGL extensions")) << glxinfo.output;
    ASSERT_TRUE(glxinfo.sections.count("GLX extensions")) << glxinfo.output;
    const std::vector<std::string>& gl = glxinfo.sections.at("OpenGL extensions");
    std::vector<std::string> glx;
    // The server and client lists are added when glxinfo prints them. Duplicates do no harm, as
    // the report only asks whether a name is present.
    for (const char* heading : {"GLX extensions", "server glx extensions", "client glx extensions"}) {
        if (auto it = glxinfo.sections.find(heading); it != glxinfo.sections.end())
            glx.insert(glx.end(), it->second.begin(), it->second.end());
    }
    // A nearly empty list would mean the output was parsed wrongly. Stopping here shows that
    // output instead of a confusing report mismatch.
    ASSERT_GT(gl.size(), 20u) << glxinfo.output;
    ASSERT_FALSE(glx.empty()) << glxinfo.output;

    // Passing true with no error text means the live report must be free of a GLEW error as well.
    EXPECT_EQ(live, kvn_gl_extension_report(true, "", gl, glx));
}
