/*
 * Joins the vertex and fragment shader texts from strings, without any GL call. The fragment text
 * follows the order GLSL needs: uniforms first, then the wipe functions that may use them, then
 * main() with two statements per track and the sum. A track's position in wipe_names becomes the
 * number in TSAMP, TSTAT and c, so whoever sets the uniforms must number the tracks the same way.
 */
#include "render/kvn_render_composition_source.h"

namespace {

std::string composition_vertex_text() {
    return "#version 120\n"
           "void main()\n"
           "{\n"
           "gl_Position= gl_ModelViewProjectionMatrix * gl_Vertex;\n"
           "gl_FrontColor = gl_Color;\n"
           "gl_TexCoord[0] = gl_MultiTexCoord0;\n"
           "} //vertexshader end\n";
}

// The two statements that fetch and weight track i into c<i>.
std::string composition_track_lines(std::size_t i, const std::string& wipe_name) {
    const std::string n = std::to_string(i);
    const std::string c = "c" + n;
    if (wipe_name.empty()) {
        return "\tvec4 " + c + " = texture2D(TSAMP" + n + ",gl_TexCoord[0].xy);\n" + "\t" + c + " *= TSTAT" + n + ";\n";
    }
    // For track 1 with a wipe called x, c1 is fetched at coord_x(TSTAT1, ...) and multiplied by
    // color_x(TSTAT1, ...). The wipe functions' text must define both under that name, or the
    // program does not compile.
    return "\tvec4 " + c + " = texture2D(TSAMP" + n + ",coord_" + wipe_name + "(TSTAT" + n + ",gl_TexCoord[0].xy));\n" +
           "\t" + c + " *= color_" + wipe_name + "(TSTAT" + n + ", gl_TexCoord[0].xy," + c + ");\n";
}

std::string composition_sum_line(std::size_t track_count) {
    // Without tracks there is no c0 to begin the sum with. Three tracks give gl_Color * (c0 + c1 +
    // c2).
    if (track_count == 0) return "\tvec4 outcol = vec4(0.0);\n";
    std::string line = "\tvec4 outcol = gl_Color * (c0";
    for (std::size_t i = 1; i < track_count; ++i) line += " + c" + std::to_string(i);
    return line + ");\n";
}

std::string composition_fragment_text(const std::vector<std::string>& wipe_names, const std::string& wipe_functions) {
    std::string text = "#version 120\nuniform vec2 framebuffer_size;\n";
    for (std::size_t i = 0; i < wipe_names.size(); ++i) {
        const std::string n = std::to_string(i);
        text += "uniform sampler2D TSAMP" + n + ";\n";
        text += "uniform float TSTAT" + n + ";\n";
    }
    text += "\n" + wipe_functions + "\n";
    text += "void main()\n{\nif(framebuffer_size.x==0.0){discard;}\n";
    for (std::size_t i = 0; i < wipe_names.size(); ++i) text += composition_track_lines(i, wipe_names[i]);
    text += composition_sum_line(wipe_names.size());
    text += "gl_FragData[0] = outcol;\n}\n";
    return text;
}

}  // namespace

kvn_shader_texts composition_source(const std::vector<std::string>& wipe_names, const std::string& wipe_functions) {
    return {composition_vertex_text(), composition_fragment_text(wipe_names, wipe_functions)};
}
