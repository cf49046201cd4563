// The effect source grammar: kvn_effectbase::parse_uniforms reads the
// uniform declarations of one stage text into the effect's records.
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "foundation/gl/kvn_gl_limits.h"
#include "media/cache/kvn_cached_media.h"
#include "render/kvn_effectbase.h"
#include "widgets/kvn_app_media_opener.h"

namespace {

constexpr unsigned grammar_first_colour_attachment = 0x8CE0;  // GL_COLOR_ATTACHMENT0

// Erases in place and searches again until no opening is left. An opening without a close has to
// end the loop, since nothing would be erased and the same position would be found forever.
void grammar_remove_block_comments(std::string& text) {
    for (std::size_t open; (open = text.find("/*")) != std::string::npos;) {
        // Searching from the "/*" itself makes "/*/" a whole comment.
        const std::size_t close = text.find("*/", open);
        if (close == std::string::npos) return;
        text.erase(open, close + 2 - open);
    }
}

void grammar_remove_line_comments(std::string& text) {
    for (std::size_t open; (open = text.find("//")) != std::string::npos;) {
        const std::size_t line_end = text.find('\n', open);
        if (line_end == std::string::npos) return;
        // The newline goes with the comment, so the following line joins the text in front of it.
        text.erase(open, line_end + 1 - open);
    }
}

// The statements of the text, each with its ";"; the text after the last
// ";" is no statement.
std::vector<std::string> grammar_statements(const std::string& text) {
    std::vector<std::string> statements;
    std::size_t start = 0;
    // Whatever precedes a declaration since the last ";" stays in its statement, such as
    // preprocessor lines and newlines. "a;b;c" gives "a;" and "b;".
    for (std::size_t end; (end = text.find(';', start)) != std::string::npos; start = end + 1)
        statements.push_back(text.substr(start, end + 1 - start));
    return statements;
}

struct grammar_declaration {
    std::string type;
    std::string name;
};

bool grammar_is_blank(char c) { return c == ' ' || c == '\t'; }

// A statement "... uniform<blank><type><blank><name>;": the name follows
// the statement's last blank or tab, the type lies between the blank after
// the last "uniform" that has one before that last blank, and that blank.
std::optional<grammar_declaration> grammar_declaration_of(const std::string& statement) {
    if (statement.empty() || statement.back() != ';') return std::nullopt;
    const std::string body = statement.substr(0, statement.size() - 1);
    // Traced with "uniform float kvn_millis_kvn;": the last blank is at 13, "uniform" at 0, the
    // type starts at 8 and is "float", the name starts at 14. A second blank before the name would
    // become part of the type, which then matches nothing in grammar_read, and the declaration is
    // ignored.
    const std::size_t last_blank = body.find_last_of(" \t");
    if (last_blank == std::string::npos) return std::nullopt;
    // Walks back over earlier occurrences of "uniform". The test for 0 is needed because keyword -
    // 1 would wrap to npos and rfind would start again from the end, without ever stopping.
    for (std::size_t keyword = body.rfind("uniform", last_blank); keyword != std::string::npos;
         keyword = keyword == 0 ? std::string::npos : body.rfind("uniform", keyword - 1)) {
        const std::size_t type_start = keyword + 8;
        // The range test comes first: it guarantees that body[keyword + 7] exists and that the
        // length of the type is not negative.
        if (type_start <= last_blank && grammar_is_blank(body[keyword + 7]))
            return grammar_declaration{body.substr(type_start, last_blank - type_start), body.substr(last_blank + 1)};
    }
    return std::nullopt;
}

// The text from position at on; empty past its end.
std::string grammar_from(const std::string& text, std::size_t at) { return at < text.size() ? text.substr(at) : ""; }

// Both marks may share one underscore, so "kvn_kvn" takes part, and "_kvn" need not stand at the
// end of the name.
bool grammar_takes_part(const std::string& name) {
    return name.rfind("kvn_", 0) == 0 && name.find("_kvn") != std::string::npos;
}

// Split at every "_", empty tokens kept.
std::vector<std::string> grammar_tokens(const std::string& text) {
    // Starting with one empty token lets callers read element 0 even for an empty text.
    // "plus_2_kvn" gives "plus", "2" and "kvn".
    std::vector<std::string> tokens(1);
    for (char c : text) {
        if (c == '_')
            tokens.emplace_back();
        else
            tokens.back() += c;
    }
    return tokens;
}

// Past the end this gives an empty string, which grammar_leading_integer reads as 0. So
// "kvn_tex_render_kvn", which has no second token after its prefix, means offset 0.
const std::string& grammar_token(const std::vector<std::string>& tokens, std::size_t index) {
    static const std::string none;
    return index < tokens.size() ? tokens[index] : none;
}

// The leading decimal digits of a token as an integer: 0 without any, the
// largest int when they do not fit.
int grammar_leading_integer(const std::string& token) {
    long long value = 0;
    const auto [end, result] = std::from_chars(token.data(), token.data() + token.size(), value);
    (void)end;
    // from_chars reports only what overflows a long long; values between INT_MAX and that limit
    // need the second test.
    if (result == std::errc::result_out_of_range || value > INT_MAX) return INT_MAX;
    if (result != std::errc()) return 0;
    // INT_MIN is kept out because callers negate the result, and its negation does not fit an int.
    return static_cast<int>(std::max<long long>(value, -INT_MAX));
}

// A whole decimal number with "." as the decimal point; no sign, nothing
// that is not finite.
std::optional<double> grammar_decimal(const std::string& token) {
    // The first character is tested because from_chars itself would accept "-1", "inf" and "nan".
    if (token.empty() || !(std::isdigit(static_cast<unsigned char>(token[0])) || token[0] == '.')) return std::nullopt;
    double value = 0.0;
    const auto [end, result] = std::from_chars(token.data(), token.data() + token.size(), value);
    // The end must be reached, so "1.5a" is refused. An exponent is part of the number: "1e3" is
    // 1000.
    if (result != std::errc() || end != token.data() + token.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// A decimal number with an optional leading "n" for a minus sign.
std::optional<double> grammar_signed_decimal(const std::string& token) {
    // A GLSL name cannot contain "-", hence the letter: "n1x5" arrives here as "n1.5" and gives
    // -1.5. A lone "n" fails, because grammar_decimal refuses the empty rest.
    if (token.rfind('n', 0) != 0) return grammar_decimal(token);
    const std::optional<double> value = grammar_decimal(token.substr(1));
    return value ? std::optional<double>(-*value) : std::nullopt;
}

// The part of a name between its first and its last "_".
std::string grammar_inner(const std::string& name) {
    // Needs at least two underscores, which grammar_read has made sure of by counting; with a
    // single one the length would wrap. "kvn_millis_kvn" gives "millis".
    const std::size_t first = name.find('_');
    return name.substr(first + 1, name.rfind('_') - first - 1);
}

// The inner part with every lower-case "x" read as a decimal point.
std::vector<std::string> grammar_widget_tokens(const std::string& name) {
    // "kvn_vertslider_gain_n1x5_2_0x5_kvn" ends as "vertslider", "gain", "n1.5", "2" and "0.5".
    std::string inner = grammar_inner(name);
    std::replace(inner.begin(), inner.end(), 'x', '.');
    return grammar_tokens(inner);
}

// An empty part passes, since all_of is true for an empty range; a picture name without a base
// relies on this. Dots and path separators are refused.
bool grammar_is_file_name_part(const std::string& part) {
    return std::all_of(part.begin(), part.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// Words match exactly, including their case. A word added here also needs a case in builtin_value,
// whose default would otherwise answer 1.
const std::map<std::string, int>& grammar_builtin_words() {
    static const std::map<std::string, int> words = {
        {"millis", t_kvn_effect_builtin::millis},
        {"maxU", t_kvn_effect_builtin::max_u},
        {"maxV", t_kvn_effect_builtin::max_v},
        {"reciprocalU", t_kvn_effect_builtin::reciprocal_u},
        {"reciprocalV", t_kvn_effect_builtin::reciprocal_v},
        {"framenumber", t_kvn_effect_builtin::framenumber},
        {"footagesizeX", t_kvn_effect_builtin::footagesize_x},
        {"footagesizeY", t_kvn_effect_builtin::footagesize_y},
        {"footageframelength", t_kvn_effect_builtin::footageframelength},
        {"viewportsizeX", t_kvn_effect_builtin::viewportsize_x},
        {"viewportsizeY", t_kvn_effect_builtin::viewportsize_y},
        {"outputLuminance1x1", t_kvn_effect_builtin::output_luminance_1x1},
        {"framecounterenvironment", t_kvn_effect_builtin::framecounterenvironment}};
    return words;
}

// What one parse appends to: the effect's records and the error text.
struct grammar_target {
    const wxString& effect_name;
    const wxString& texture_folder;
    std::vector<t_kvn_effect_texture>& textures;
    std::vector<t_kvn_effect_texture>& frame_textures;
    std::vector<t_kvn_effect_parameter>& parameters;
    std::vector<t_kvn_effect_builtin>& builtins;
    std::vector<unsigned>& draw_buffers;
    bool& has_frame_offset_texture;
    wxString& error;
};

// Returns false in each case so that the readers can return its result directly.
bool grammar_fail(grammar_target& target, const wxString& message) {
    target.error += message;
    return false;
}

bool grammar_fail_widget_type(grammar_target& target, const std::string& token) {
    return grammar_fail(
        target, "unknown effect widget type (token,fx name) " + wxString::FromUTF8(token) + "," + target.effect_name);
}

bool grammar_fail_number(grammar_target& target, const std::string& token) {
    return grammar_fail(target,
                        "ill formatted number (token,fx name) " + wxString::FromUTF8(token) + "," + target.effect_name);
}

void grammar_add_frame_texture(grammar_target& target, const std::string& name, int number) {
    t_kvn_effect_texture record;
    record.uniform_name = wxString::FromUTF8(name);
    record.number = number;
    // The copy has to come before the move, or an emptied record would be stored. The two records
    // are independent afterwards: textures acquired while binding go into the one in textures and
    // do not reach frame_textures.
    target.textures.push_back(record);
    target.frame_textures.push_back(std::move(record));
}

bool grammar_read_frame_offset(grammar_target& target, const std::string& name) {
    // 8 is the length of "kvn_tex_". "kvn_tex_minus_3_kvn" leaves "minus_3_kvn", whose first two
    // tokens give the offset -3.
    const std::vector<std::string> tokens = grammar_tokens(grammar_from(name, 8));
    const int frames = grammar_leading_integer(grammar_token(tokens, 1));
    grammar_add_frame_texture(target, name, tokens[0] == "plus" ? frames : -frames);
    target.has_frame_offset_texture = frames > 0;
    return true;
}

// The index serves as the owner's slot and as attachment 1 + index: only
// 0 .. GL_MAX_DRAW_BUFFERS - 2 exist.
bool grammar_read_accumulation(grammar_target& target, const std::string& name) {
    // 17 is the length of "kvn_accum_buffer_", so "kvn_accum_buffer_2_kvn" gives the token "2". A
    // number too large for an int arrives as INT_MAX and fails the range test below.
    const std::string token = grammar_tokens(grammar_from(name, 17))[0];
    const int buffer = grammar_leading_integer(token);
    if (buffer < 0 || buffer > get_max_draw_buffers() - 2)
        return grammar_fail(target, "unsupported accumulation buffer (token,fx name) " + wxString::FromUTF8(token) +
                                        "," + target.effect_name);
    grammar_add_frame_texture(target, name, buffer);
    // Attachment 0 has to lead the list so that fragment output 0 still reaches the normal target.
    // The buffers follow in declaration order, not by number: buffer 1 declared before buffer 0
    // gives 0x8CE0, 0x8CE2, 0x8CE1.
    if (target.draw_buffers.empty()) target.draw_buffers.push_back(grammar_first_colour_attachment);
    target.draw_buffers.push_back(grammar_first_colour_attachment + 1 + static_cast<unsigned>(buffer));
    return true;
}

bool grammar_read_output(grammar_target& target, const std::string& name) {
    // 15 is the length of "kvn_tex_render_". A first token other than "plus" counts backwards.
    const std::vector<std::string> tokens = grammar_tokens(grammar_from(name, 15));
    const int frames = grammar_leading_integer(grammar_token(tokens, 1));
    grammar_add_frame_texture(target, name, tokens[0] == "plus" ? frames : -frames);
    return true;
}

kvn_cached_media* grammar_open_picture(const wxString& path) {
    // A missing opener and an object that is no kvn_cached_media both end in null, which the
    // caller reports as a missing picture.
    kvn_media_opener* opener = media_opener();
    if (!opener) return nullptr;
    return dynamic_cast<kvn_cached_media*>(opener->open_media(path, true, false));
}

// kvn_tex_<base>_<extension>_kvn: the picture effect name + base + "." +
// extension in the effect's texture folder. Only letters, digits and "_"
// name a picture, so a name cannot lead out of that folder.
bool grammar_read_file_texture(grammar_target& target, const std::string& name) {
    std::string stem = grammar_from(name, 8);
    // "kvn_tex_noise_png_kvn" becomes "noise_png", and the last underscore splits it into "noise"
    // and "png", so a base may contain underscores itself. For an effect named "fx" the file is
    // "fxnoise.png". Without a split the whole stem is the extension: "kvn_tex_png_kvn" asks for
    // "fx.png".
    stem = stem.substr(0, stem.rfind('_'));
    const std::size_t split = stem.rfind('_');
    const std::string extension = split == std::string::npos ? stem : stem.substr(split + 1);
    const std::string base = split == std::string::npos ? std::string() : stem.substr(0, split);
    const wxString relative = target.effect_name + wxString::FromUTF8(base) + "." + wxString::FromUTF8(extension);
    kvn_cached_media* media = nullptr;
    if (grammar_is_file_name_part(base) && grammar_is_file_name_part(extension))
        media = grammar_open_picture(target.texture_folder + relative);
    if (!media)
        return grammar_fail(target, "corrupt shader missing aux texture " + relative + " " + target.effect_name);
    t_kvn_effect_texture record;
    record.uniform_name = wxString::FromUTF8(name);
    // A media that is set is what later sends this record to bind_file_texture.
    record.media = media;
    target.textures.push_back(std::move(record));
    return true;
}

// The picture file has to be the last choice: plus, minus and render names begin with "kvn_tex_"
// as well and would otherwise be looked up as files.
bool grammar_read_texture(grammar_target& target, const std::string& name) {
    if (name.rfind("kvn_tex_plus_", 0) == 0 || name.rfind("kvn_tex_minus_", 0) == 0)
        return grammar_read_frame_offset(target, name);
    if (name.rfind("kvn_accum_buffer_", 0) == 0) return grammar_read_accumulation(target, name);
    if (name.rfind("kvn_tex_render_", 0) == 0) return grammar_read_output(target, name);
    return grammar_read_file_texture(target, name);
}

bool grammar_read_builtin(grammar_target& target, const std::string& name) {
    const std::string word = grammar_inner(name);
    const auto found = grammar_builtin_words().find(word);
    if (found == grammar_builtin_words().end())
        return grammar_fail(target, "unknown uniform named " + wxString::FromUTF8(word) + " " + target.effect_name);
    target.builtins.push_back({wxString::FromUTF8(name), found->second});
    return true;
}

// A slider (kind word "vertslider", numbers may carry "n" for a minus) or a
// colour control ("colorcontrol", plain numbers): the kind word, the label
// and the numbers.
bool grammar_read_widget(grammar_target& target, const std::string& name, const char* kind_word, int widget_kind,
                         std::size_t numbers) {
    // The underscore count checked in grammar_read fixes the number of tokens: 6 underscores leave
    // 5 (kind, label, three numbers) and 7 leave 6. The reads of tokens[1] and tokens[i + 2]
    // depend on that.
    const std::vector<std::string> tokens = grammar_widget_tokens(name);
    if (tokens[0] != kind_word) return grammar_fail_widget_type(target, tokens[0]);
    t_kvn_effect_parameter record{wxString::FromUTF8(name), wxString::FromUTF8(tokens[1]), widget_kind, {}};
    const bool signed_numbers = widget_kind == t_kvn_effect_parameter::slider_kind;
    for (std::size_t i = 0; i < numbers; ++i) {
        const std::string& token = tokens[i + 2];
        const std::optional<double> value = signed_numbers ? grammar_signed_decimal(token) : grammar_decimal(token);
        if (!value) return grammar_fail_number(target, token);
        record.values[i] = *value;
    }
    // Appended only once each number has been read, so a failed declaration leaves no half-filled
    // parameter behind.
    target.parameters.push_back(std::move(record));
    return true;
}

bool grammar_read(grammar_target& target, const grammar_declaration& declaration) {
    const std::string& name = declaration.name;
    if (!grammar_takes_part(name)) return true;
    // For float and vec4 the count of underscores decides the kind. Other counts and types are
    // passed over without an error; a slider whose label contains an underscore has 7 and is
    // ignored too.
    const auto underscores = std::count(name.begin(), name.end(), '_');
    if (declaration.type == "sampler2D") return grammar_read_texture(target, name);
    if (declaration.type == "float" && underscores == 2) return grammar_read_builtin(target, name);
    if (declaration.type == "float" && underscores == 6)
        return grammar_read_widget(target, name, "vertslider", t_kvn_effect_parameter::slider_kind, 3);
    if (declaration.type == "vec4" && underscores == 7)
        return grammar_read_widget(target, name, "colorcontrol", t_kvn_effect_parameter::colour_picker_kind, 4);
    return true;
}

}  // namespace

// Comments are removed before the split, so that a ";" or a declaration inside them does not
// count. Records are appended across calls, so the order in which the stages are read fixes the
// texture units and parameter indices.
bool kvn_effectbase::parse_uniforms(std::string stage_text, wxString& error) {
    grammar_remove_block_comments(stage_text);
    grammar_remove_line_comments(stage_text);
    grammar_target target{effect_name,  effect_texture_folder,    textures, frame_textures, parameters, builtins,
                          draw_buffers, has_frame_offset_texture, error};
    for (const std::string& statement : grammar_statements(stage_text)) {
        const std::optional<grammar_declaration> declaration = grammar_declaration_of(statement);
        if (declaration && !grammar_read(target, *declaration)) return false;
    }
    return true;
}
