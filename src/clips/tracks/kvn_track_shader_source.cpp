/*
 * Builds the GLSL texts as plain strings and makes no GL calls. For compositing, the slots are
 * filtered and sorted, each gets a sampler and an opacity uniform, and its mode's statement is
 * spliced into main, where the statements share one colour c. The vertex and fragment texts both
 * declare tex_coord with the layer count, so they only match as a pair from the same call.
 */
#include "clips/tracks/kvn_track_shader_source.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace {

// The search goes on behind the inserted text, so a replacement containing the placeholder is not
// replaced again. The placeholder must not be empty, since an empty string is found at every
// position.
void replace_placeholder(std::string& text, const std::string& placeholder, const std::string& replacement) {
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + replacement.size())) {
        text.replace(at, placeholder.size(), replacement);
    }
}

// The occupied slots inside the arrays, bottom slot first.
std::vector<kvn_occupied_slot> composited_slots(int layer_count, const std::vector<kvn_occupied_slot>& slots) {
    std::vector<kvn_occupied_slot> inside;
    std::copy_if(slots.begin(), slots.end(), std::back_inserter(inside),
                 [layer_count](const kvn_occupied_slot& s) { return s.slot >= 0 && s.slot < layer_count; });
    // The order shapes the picture, because a statement that reads c sees what the lower slots
    // left there.
    std::stable_sort(inside.begin(), inside.end(),
                     [](const kvn_occupied_slot& a, const kvn_occupied_slot& b) { return a.slot < b.slot; });
    return inside;
}

std::string composition_vertex_source(int layer_count) {
    const std::string n = std::to_string(layer_count);
    std::string text = "#version 120\n";
    text += "uniform mat4 tex_mat[" + n + "];\n";
    text += "varying vec4 tex_coord[" + n + "];\n";
    text += "void main(){\n";
    text += "gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;\n";
    for (int i = 0; i < layer_count; ++i) {
        const std::string index = std::to_string(i);
        text += "tex_coord[" + index + "] = tex_mat[" + index + "] * gl_MultiTexCoord0;\n";
    }
    text += "} //vertexshader end\n";
    return text;
}

// A mode past the last statement, or negative, takes the last one.
const std::string* statement_for_mode(int layer_mode, const std::vector<std::string>& layer_mode_code) {
    if (layer_mode_code.empty()) return nullptr;
    // The cast turns -1 into the largest unsigned value, so one min covers both bad cases: with 3
    // statements, modes 5 and -1 both give index 2. The empty list is ruled out first because
    // size() - 1 would wrap.
    const std::size_t index =
        std::min(static_cast<std::size_t>(static_cast<unsigned>(layer_mode)), layer_mode_code.size() - 1);
    return &layer_mode_code[index];
}

}  // namespace

std::string splice_layer_statement(const std::string& statement, int slot) {
    const std::string index = std::to_string(slot);
    std::string spliced = statement;
    // For slot 2, "BUFCOL = LAYCOL * OPACITY;" becomes "c = texture2D(L2,tex_coord[2].xy) *
    // opacityL2;".
    replace_placeholder(spliced, "BUFCOL", "c");
    replace_placeholder(spliced, "LAYCOL", "texture2D(L" + index + ",tex_coord[" + index + "].xy)");
    replace_placeholder(spliced, "OPACITY", "opacityL" + index);
    return spliced;
}

kvn_shader_texts track_composition_source(int layer_count, const std::vector<kvn_occupied_slot>& slots,
                                          const std::vector<std::string>& layer_mode_code, bool* missing_statement) {
    if (missing_statement) *missing_statement = false;
    const int n = std::max(layer_count, 0);
    const std::vector<kvn_occupied_slot> occupied = composited_slots(n, slots);

    std::string fragment = "#version 120\n";
    fragment += "varying vec4 tex_coord[" + std::to_string(n) + "];\n";
    // The names carry the slot number, not the place in the list: slots 0 and 3 declare L0 and L3,
    // the names the spliced statements use.
    for (const kvn_occupied_slot& s : occupied) {
        const std::string index = std::to_string(s.slot);
        fragment += "uniform sampler2D L" + index + ";\n";
        fragment += "uniform float opacityL" + index + ";\n";
    }
    // With no occupied slot the output stays this opaque black.
    fragment += "void main()\n{\n\tvec4 c = vec4(0.0,0.0,0.0,1.0);\n";
    for (const kvn_occupied_slot& s : occupied) {
        const std::string* statement = statement_for_mode(s.layer_mode, layer_mode_code);
        if (!statement) {
            if (missing_statement) *missing_statement = true;
            continue;
        }
        fragment += "\t" + splice_layer_statement(*statement, s.slot) + "\n";
    }
    fragment += "\tgl_FragColor = c;\n}\n\n";
    return {composition_vertex_source(n), fragment};
}

kvn_shader_texts track_output_shader_source(const std::string& wipe_source, const std::string& wipe_name) {
    kvn_shader_texts texts;
    texts.vertex =
        "#version 120\n\t\tvoid main()\n\t\t{\n\t\tgl_Position= gl_ModelViewProjectionMatrix * gl_Vertex;\n"
        "\t\tgl_TexCoord[0]= gl_MultiTexCoord0;\n\t\t}\n\t\t";
    texts.fragment =
        "#version 120\n\t\tuniform float opacity;\n\t\tuniform vec2 framebuffer_size;\n"
        "\t\tuniform sampler2D track_texture;\n\t\t\n\t\t";
    // GLSL wants a function declared before its use, so the wipe code goes ahead of main. It must
    // define both functions for wipe_name: "fade" calls coord_fade and color_fade.
    texts.fragment += wipe_source;
    texts.fragment +=
        "void main(){\n\t\tif(framebuffer_size.x==0.0){discard;}\n\t\tvec4 c = texture2D(track_texture,coord_";
    texts.fragment += wipe_name;
    texts.fragment += "(opacity,gl_TexCoord[0].xy));\n\t\tc *= color_";
    texts.fragment += wipe_name;
    texts.fragment += "(opacity, gl_TexCoord[0].xy, c);\n\t\tgl_FragData[0] = c;\t\t}";
    return texts;
}
