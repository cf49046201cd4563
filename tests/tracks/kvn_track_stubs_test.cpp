// TEMPORARY: stand-ins for the snippet readers, the shader generators and
// the layer count until those branches are merged. Weak, so the real
// definitions win as soon as they are linked.
#include <fstream>
#include <sstream>

#include "clips/kvn_layermanager.h"
#include "clips/kvn_track_shader_source.h"
#include "clips/kvn_track_snippets.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/report/kvn_translation.h"

// Turns snippet files into GLSL program texts for the track tests. A file is read whole and split
// into lines, and the lines are sorted into wipe mode names and source, or into layer statements
// with their names. Statements of that form then go, one per occupied slot, into the composition
// shader, while wipe source goes into the output shader. The functions share no changing state,
// and a file that cannot be opened gives an empty optional rather than empty modes.
#define KVN_STUB __attribute__((weak))

KVN_STUB int kvn_layermanager::layer_count() {
    kvn_config_ref cfg;
    // A negative setting counts as zero layers.
    return std::max(0, cfg->get(kvn_settings::windows_misc_layer_count));
}

// Has nothing to do, because layer_count() reads the setting anew on each call.
KVN_STUB void kvn_layermanager::forget_layer_count() {}

// CR, LF and CR LF each end one line, and blank lines are kept: "a\r\nb\n\nc" gives "a", "b", ""
// and "c". Empty input gives no lines.
KVN_STUB std::vector<wxString> split_snippet_lines(const std::string& bytes) {
    std::vector<wxString> lines;
    std::string line;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(wxString::FromUTF8(line));
            line.clear();
            // Takes the LF of a CR LF pair together with its CR; otherwise each such pair would
            // add a blank line.
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(wxString::FromUTF8(line));
    return lines;
}

namespace {
// Binary mode leaves the line ends as they are for split_snippet_lines. An empty file gives an
// empty vector, not nullopt.
std::optional<std::vector<wxString>> stub_lines(const wxString& path) {
    std::ifstream in(path.utf8_string(), std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream s;
    s << in.rdbuf();
    return split_snippet_lines(s.str());
}
}  // namespace

KVN_STUB std::optional<kvn_wipe_modes> read_wipe_modes(const wxString& path) {
    auto lines = stub_lines(path);
    if (!lines) return std::nullopt;
    kvn_wipe_modes out;
    for (const wxString& line : *lines) {
        // The marker has to be tested before the plain comment, since it begins with "//" too.
        // "//--fade" adds the translation of "fade".
        if (line.StartsWith("//--")) out.wipe_mode_names.Add(translate(line.Mid(4)));
        else if (line.StartsWith("//") || line.empty()) continue;
        else out.wipe_source += line.utf8_string() + "\n";
    }
    return out;
}

KVN_STUB std::optional<kvn_layer_modes> read_layer_modes(const wxString& path) {
    auto lines = stub_lines(path);
    if (!lines) return std::nullopt;
    kvn_layer_modes out;
    // Starts at 1, so the first line is passed over whatever it holds.
    for (std::size_t i = 1; i < lines->size(); ++i) {
        const std::string line = (*lines)[i].utf8_string();
        if (line.empty() || line.rfind("//", 0) == 0) continue;
        const std::size_t p = line.find(';');
        // The code keeps its semicolon, and the name starts two characters after it:
        // "BUFCOL=LAYCOL;//add" gives end 14 and name_at 16, so the name is "add".
        const std::size_t end = p == std::string::npos ? 0 : p + 1;
        out.layer_mode_code.push_back(line.substr(0, end));
        const std::size_t name_at = end + 2;
        // A missing name is stored as an empty string, which keeps names and code at the same
        // indices; substr would throw for a start beyond the line's end.
        out.layer_mode_names.Add(wxString::FromUTF8(name_at < line.size() ? line.substr(name_at) : std::string()));
    }
    return out;
}

KVN_STUB const std::vector<wxString>& standard_wipe_mode_names() {
    static const std::vector<wxString> names{"fade", "circular", "circularinverse", "flip", "pushright", "pushleft",
                                             "pushrightfade", "pushleftfade", "wiperight", "wipeleft", "fadealpha"};
    return names;
}

namespace {
void stub_replace(std::string& s, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a replacement that contains the token is not
    // replaced again. The token must not be empty.
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}
}  // namespace

// For slot 3, "BUFCOL+=LAYCOL*OPACITY;" becomes "c+=texture2D(L3,tex_coord[3].xy)*opacityL3;".
// These names must match the ones track_composition_source declares.
KVN_STUB std::string splice_layer_statement(const std::string& statement, int slot) {
    std::string s = statement;
    const std::string i = std::to_string(slot);
    stub_replace(s, "BUFCOL", "c");
    stub_replace(s, "LAYCOL", "texture2D(L" + i + ",tex_coord[" + i + "].xy)");
    stub_replace(s, "OPACITY", "opacityL" + i);
    return s;
}

// The statements run in the order of the slots, each working on the colour c left by the one
// before. The missing flag may be null and is only ever set to true, so the caller has to clear it
// first.
KVN_STUB kvn_shader_texts track_composition_source(int layer_count, const std::vector<kvn_occupied_slot>& slots,
                                                   const std::vector<std::string>& code, bool* missing) {
    const std::string n = std::to_string(layer_count);
    kvn_shader_texts t;
    t.fragment = "#version 120\nvarying vec4 tex_coord[" + n + "];\n";
    for (const auto& s : slots)
        t.fragment += "uniform sampler2D L" + std::to_string(s.slot) + ";\nuniform float opacityL" +
                      std::to_string(s.slot) + ";\n";
    t.fragment += "void main()\n{\n\tvec4 c = vec4(0.0,0.0,0.0,1.0);\n";
    for (const auto& s : slots) {
        if (code.empty()) {
            if (missing) *missing = true;
            continue;
        }
        // A mode beyond the list takes the last statement: with three statements, mode 5 uses
        // index 2. The subtraction cannot wrap, as an empty list was handled above.
        const std::size_t m = static_cast<std::size_t>(s.layer_mode) < code.size()
                                  ? static_cast<std::size_t>(s.layer_mode)
                                  : code.size() - 1;
        t.fragment += "\t" + splice_layer_statement(code[m], s.slot) + "\n";
    }
    t.fragment += "\tgl_FragColor = c;\n}\n\n";
    t.vertex = "#version 120\nuniform mat4 tex_mat[" + n + "];\nvarying vec4 tex_coord[" + n +
               "];\nvoid main(){\ngl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;\n";
    // Fills the coordinates of each layer, occupied or not. Slot numbers index the same array, so
    // they must be below layer_count.
    for (int i = 0; i < layer_count; ++i)
        t.vertex += "tex_coord[" + std::to_string(i) + "] = tex_mat[" + std::to_string(i) + "] * gl_MultiTexCoord0;\n";
    t.vertex += "} //vertexshader end\n";
    return t;
}

// The wipe source has to define coord_ and color_ functions ending in w: "fade" calls coord_fade
// for the texture position and color_fade for the factor on the texel.
KVN_STUB kvn_shader_texts track_output_shader_source(const std::string& wipe_source, const std::string& w) {
    kvn_shader_texts t;
    t.vertex =
        "#version 120\n\t\tvoid main()\n\t\t{\n\t\tgl_Position= gl_ModelViewProjectionMatrix * gl_Vertex;\n\t\tgl_TexCoord[0]= "
        "gl_MultiTexCoord0;\n\t\t}\n\t\t";
    t.fragment = "#version 120\n\t\tuniform float opacity;\n\t\tuniform vec2 framebuffer_size;\n\t\tuniform sampler2D "
                 "track_texture;\n\t\t\n\t\t" +
                 wipe_source + "void main(){\n\t\tif(framebuffer_size.x==0.0){discard;}\n\t\tvec4 c = "
                 "texture2D(track_texture,coord_" + w + "(opacity,gl_TexCoord[0].xy));\n\t\tc *= color_" + w +
                 "(opacity, gl_TexCoord[0].xy, c);\n\t\tgl_FragData[0] = c;\t\t}";
    return t;
}
