/*
 * Picks out of a shader text the uniforms that need a value on each pass and sorts them into
 * textures and built-in values. The parser strips comments, cuts the text at semicolons and lets
 * each declaration's name and type choose a reader, which appends an entry or a message. A
 * reader's false ends the parse at once. Entries are appended to the struct without clearing it,
 * so the textures of a second text continue the unit numbers of the first.
 */
#include "render/kvn_system_effect_uniforms.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>

namespace {

// Block comments go first, so a // inside one is gone before the second loop. A line comment is
// cut with its line end, which joins the next line to the text before it. An unclosed comment, or
// a last line without a line end, stops its loop and stays.
void remove_effect_comments(std::string& text) {
    for (std::size_t open; (open = text.find("/*")) != std::string::npos;) {
        const std::size_t close = text.find("*/", open + 1);
        if (close == std::string::npos) break;
        text.erase(open, close + 2 - open);
    }
    for (std::size_t open; (open = text.find("//")) != std::string::npos;) {
        const std::size_t line_end = text.find('\n', open);
        if (line_end == std::string::npos) break;
        text.erase(open, line_end + 1 - open);
    }
}

struct effect_declaration {
    std::string type;
    std::string name;
};

bool is_effect_blank(char c) { return c == ' ' || c == '\t'; }

// "... uniform <type> <name>;": the name follows the statement's last blank,
// the type lies between the blank after the last such "uniform" and it.
std::optional<effect_declaration> effect_declaration_of(const std::string& statement) {
    if (statement.empty() || statement.back() != ';') return std::nullopt;
    const std::string body = statement.substr(0, statement.size() - 1);
    // For "uniform float kvn_maxU_kvn" the last blank is at 13, "uniform" at 0 and the type starts
    // at 8, giving "float" and "kvn_maxU_kvn". With two blanks before the name the type would be
    // "float " and match nothing in the parser.
    const std::size_t last_blank = body.find_last_of(" \t");
    if (last_blank == std::string::npos) return std::nullopt;
    // Searches backwards because the statement may begin with other text, such as a #version line,
    // and passes over a longer word that starts with "uniform". At position 0 it must end: keyword
    // - 1 would wrap round and restart the search from the end.
    for (std::size_t keyword = body.rfind("uniform", last_blank); keyword != std::string::npos;
         keyword = keyword == 0 ? std::string::npos : body.rfind("uniform", keyword - 1)) {
        const std::size_t type_start = keyword + 8;
        if (type_start <= last_blank && is_effect_blank(body[keyword + 7]))
            return effect_declaration{body.substr(type_start, last_blank - type_start), body.substr(last_blank + 1)};
    }
    return std::nullopt;
}

std::vector<std::string> split_effect_name(const std::string& text) {
    std::vector<std::string> tokens(1);
    for (char c : text) {
        if (c == '_')
            tokens.emplace_back();
        else
            tokens.back() += c;
    }
    return tokens;
}

bool refuse_effect_uniform(const std::string& name, const std::string& effect_name, std::string& error) {
    error += "uniform not fed to system effects " + name + " " + effect_name;
    return false;
}

bool read_effect_texture(kvn_system_effect_uniforms& uniforms, const std::string& name, const std::string& effect_name,
                         std::string& error) {
    if (name.rfind("kvn_tex_plus_", 0) != 0 && name.rfind("kvn_tex_minus_", 0) != 0)
        return refuse_effect_uniform(name, effect_name, error);
    // Dropping the 8 characters of "kvn_tex_" turns "kvn_tex_minus_2_kvn" into "minus", "2" and
    // "kvn", so the offset is -2. A count that is not a number reads as 0, the current frame.
    const std::vector<std::string> tokens = split_effect_name(name.substr(8));
    const int frames = tokens.size() > 1 ? std::atoi(tokens[1].c_str()) : 0;
    uniforms.textures.push_back({name, tokens[0] == "plus" ? frames : -frames});
    return true;
}

bool read_effect_builtin(kvn_system_effect_uniforms& uniforms, const std::string& name, const std::string& effect_name,
                         std::string& error) {
    static const std::map<std::string, int> fed = {{"maxU", kvn_effect_builtin::max_u},
                                                   {"maxV", kvn_effect_builtin::max_v},
                                                   {"reciprocalU", kvn_effect_builtin::reciprocal_u},
                                                   {"reciprocalV", kvn_effect_builtin::reciprocal_v},
                                                   {"framenumber", kvn_effect_builtin::frame_number},
                                                   {"footagesizeX", kvn_effect_builtin::footage_size_x},
                                                   {"footagesizeY", kvn_effect_builtin::footage_size_y},
                                                   {"footageframelength", kvn_effect_builtin::footage_frame_length}};
    static const char* const not_fed[] = {"millis", "viewportsizeX", "viewportsizeY", "outputLuminance1x1",
                                          "framecounterenvironment"};
    const std::size_t first = name.find('_');
    // In "kvn_maxU_kvn" the underscores are at 3 and 8, so the word is the 4 characters from
    // position 4.
    const std::string word = name.substr(first + 1, name.rfind('_') - first - 1);
    if (const auto found = fed.find(word); found != fed.end()) {
        uniforms.builtins.push_back({name, found->second});
        return true;
    }
    if (std::find(std::begin(not_fed), std::end(not_fed), word) != std::end(not_fed))
        return refuse_effect_uniform(name, effect_name, error);
    error += "unknown uniform named " + word + " " + effect_name;
    return false;
}

}  // namespace

bool parse_system_effect_uniforms(kvn_system_effect_uniforms& uniforms, std::string stage_text,
                                  const std::string& effect_name, std::string& error) {
    remove_effect_comments(stage_text);
    std::size_t start = 0;
    while (start < stage_text.size()) {
        const std::size_t end = stage_text.find(';', start);
        if (end == std::string::npos) break;
        const std::optional<effect_declaration> declaration =
            effect_declaration_of(stage_text.substr(start, end + 1 - start));
        // Moves on before the tests below, since a continue would otherwise read the same
        // statement forever.
        start = end + 1;
        if (!declaration) continue;
        const std::string& name = declaration->name;
        if (name.rfind("kvn_", 0) != 0 || name.find("_kvn") == std::string::npos) continue;
        const auto underscores = std::count(name.begin(), name.end(), '_');
        bool read = true;
        // The underscore count tells the forms apart. A combination not listed, such as a vec4
        // with two underscores, leaves read true and is skipped.
        if (declaration->type == "sampler2D")
            read = read_effect_texture(uniforms, name, effect_name, error);
        else if (declaration->type == "float" && underscores == 2)
            read = read_effect_builtin(uniforms, name, effect_name, error);
        else if ((declaration->type == "float" && underscores == 6) ||
                 (declaration->type == "vec4" && underscores == 7))
            read = refuse_effect_uniform(name, effect_name, error);
        if (!read) return false;
    }
    return true;
}
