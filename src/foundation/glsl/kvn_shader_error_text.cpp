/*
 * Builds the readable report for a program that failed to link. Each log is cut into lines, two
 * parsers try to find a source line number in each, and the numbers are gathered in a set. The
 * report then quotes those lines from the source below the logs.
 */
#include "foundation/glsl/kvn_shader_error_text.h"

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "foundation/text/kvn_number_text.h"
#include "foundation/text/kvn_split_fields.h"

namespace {

// Digits at the front of text, advancing it; empty when there are none.
std::optional<long> take_digits(std::string_view& text) {
    long value = 0;
    std::size_t used = 0;
    // Nine digits at most keep the value below 1,000,000,000, which fits a 32-bit long. Further
    // digits stay in text, so the separator expected next does not match.
    while (used < text.size() && std::isdigit(static_cast<unsigned char>(text[used])) && used < 9) {
        value = value * 10 + (text[used] - '0');
        ++used;
    }
    if (used == 0) return std::nullopt;
    text.remove_prefix(used);
    return value;
}

bool take(std::string_view& text, std::string_view expected) {
    if (!text.starts_with(expected)) return false;
    text.remove_prefix(expected.size());
    return true;
}

// "0:12: ..." after "ERROR:": the third field holds the line.
std::optional<long> error_field_line(std::string_view line) {
    const std::vector<std::string_view> fields = kvn_split_fields(line, ':');
    if (fields.size() < 3) return std::nullopt;
    // scan_int takes a C string, and a view into the log has no terminator at the end of its
    // field, hence the copy.
    const std::string third(fields[2]);
    const std::optional<int> number = kvn_number_text::scan_int(third.c_str());
    if (!number) return std::nullopt;
    return *number;
}

// "0:12(5): error: ...": source, line, column, then "error".
std::optional<long> source_line_column_line(std::string_view line) {
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    // For "0:12(5): error" this consumes "0:", then 12 is kept, and "(", 5 and "): error" must
    // follow. Source and column have to be numbers but their values are dropped. A "): warning"
    // line fails at the last step and gives nothing.
    if (!take_digits(line) || !take(line, ":")) return std::nullopt;
    const std::optional<long> number = take_digits(line);
    if (!number || !take(line, "(") || !take_digits(line) || !take(line, "): error")) return std::nullopt;
    return number;
}

wxString from_driver(std::string_view text) {
    // wxString::FromUTF8 gives an empty string for invalid UTF-8, so such text is taken byte by
    // byte instead and the report still shows it.
    if (kvn_number_text::is_valid_utf8(text)) return wxString::FromUTF8(text.data(), text.size());
    return wxString::From8BitData(text.data(), text.size());
}

wxString report_head(const wxString& name, std::string_view program_log, std::string_view shader_log) {
    return "Shader Load Error:\n\n" + from_driver(program_log) + "\n----\n" + from_driver(shader_log) +
           "\n\nin shader\n" + name + ".fxpack\n\n---------------------\n\n";
}

}  // namespace

std::set<long> shader_log_marked_lines(std::string_view log) {
    const bool error_form = log.find("ERROR") != std::string_view::npos;
    std::set<long> lines;
    for (std::string_view line : kvn_split_fields(log, '\n')) {
        if (line.empty()) continue;
        std::optional<long> number = source_line_column_line(line);
        // The stricter form with a column goes first; the field form is a fallback for lines it
        // rejects.
        if (!number && error_form) number = error_field_line(line);
        if (number) lines.insert(*number);
    }
    return lines;
}

wxString shader_load_error_text(const wxString& name, std::string_view program_log, std::string_view shader_log,
                                std::string_view source) {
    wxString text = report_head(name, program_log, shader_log);
    std::set<long> marked = shader_log_marked_lines(program_log);
    // Merging sets means a line named by both logs is quoted once, and the quotes come out in
    // ascending order.
    marked.merge(shader_log_marked_lines(shader_log));
    if (marked.empty() || source.empty()) return text;
    const std::vector<std::string_view> source_lines = kvn_split_fields(source, '\n');
    for (const long k : marked) {
        if (k < 1 || k > static_cast<long>(source_lines.size())) continue;
        text << "(" << k << ")\t\t" << from_driver(source_lines[static_cast<std::size_t>(k - 1)]) << "\n";
    }
    return text;
}

wxString shader_without_source_text(const wxString& name) {
    return report_head(name, "no shader stage has a source", "");
}
