#include "clips/tracks/kvn_track_snippets.h"

#include <cstdio>
#include <iterator>
#include <memory>

#include <wx/convauto.h>

#include "foundation/report/kvn_translation.h"

namespace {

// The file's bytes; nothing when it cannot be opened or read (a folder
// opens but cannot be read).
std::optional<std::string> read_snippet_file(const wxString& path) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.fn_str(), "rb"), &std::fclose);
    if (!file) return std::nullopt;
    std::string bytes;
    char chunk[4096];
    while (const std::size_t got = std::fread(chunk, 1, sizeof chunk, file.get())) bytes.append(chunk, got);
    if (std::ferror(file.get())) return std::nullopt;
    return bytes;
}

// A byte-order mark (UTF-8, UTF-16 or UTF-32, either order) picks the
// encoding and is dropped; without one the text is UTF-8, and bytes that
// are no UTF-8 are taken as Latin-1 rather than lost. Nothing when the
// bytes after a mark are not in its encoding.
std::optional<wxString> decode_snippet_text(const std::string& bytes) {
    if (bytes.empty()) return wxString();
    wxConvAuto conversion;
    wxString text(bytes.data(), conversion, bytes.size());
    std::size_t mark_length = 0;
    const wxBOM mark = wxConvAuto::DetectBOM(bytes.data(), bytes.size());
    if (mark != wxBOM_None && mark != wxBOM_Unknown) wxConvAuto::GetBOMChars(mark, &mark_length);
    if (text.empty() && bytes.size() > mark_length) return std::nullopt;
    return text;
}

std::vector<wxString> split_decoded_lines(const wxString& text) {
    std::vector<wxString> lines;
    wxString line;
    for (auto at = text.begin(); at != text.end(); ++at) {
        const wxUniChar ch = *at;
        if (ch != '\r' && ch != '\n') {
            line += ch;
            continue;
        }
        if (ch == '\r' && std::next(at) != text.end() && *std::next(at) == '\n') ++at;
        lines.push_back(line);
        line.clear();
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// The file's lines; nothing when it cannot be opened, read or decoded.
std::optional<std::vector<wxString>> read_snippet_lines(const wxString& path) {
    const std::optional<std::string> bytes = read_snippet_file(path);
    if (!bytes) return std::nullopt;
    const std::optional<wxString> text = decode_snippet_text(*bytes);
    if (!text) return std::nullopt;
    return split_decoded_lines(*text);
}

bool is_snippet_comment(const wxString& line) { return line.StartsWith("//"); }

}  // namespace

std::vector<wxString> split_snippet_lines(const std::string& bytes) {
    return split_decoded_lines(decode_snippet_text(bytes).value_or(wxString()));
}

std::optional<kvn_wipe_modes> read_wipe_modes(const wxString& path) {
    const std::optional<std::vector<wxString>> lines = read_snippet_lines(path);
    if (!lines) return std::nullopt;
    static const wxString section_marker = "//--";
    kvn_wipe_modes modes;
    for (const wxString& line : *lines) {
        if (line.StartsWith(section_marker)) {
            modes.wipe_mode_names.Add(translate(line.Mid(section_marker.length())));
        } else if (!is_snippet_comment(line) && !line.empty()) {
            modes.wipe_source += line.utf8_string();
            modes.wipe_source += '\n';
        }
    }
    return modes;
}

std::optional<kvn_layer_modes> read_layer_modes(const wxString& path) {
    const std::optional<std::vector<wxString>> lines = read_snippet_lines(path);
    if (!lines) return std::nullopt;
    kvn_layer_modes modes;
    // The first line is a header for whoever edits the file.
    for (std::size_t i = 1; i < lines->size(); ++i) {
        const wxString& line = (*lines)[i];
        if (is_snippet_comment(line) || line.empty()) continue;
        const int semicolon = line.Find(';');
        // The statement keeps its ";"; two characters (as a rule "//")
        // separate it from the name. A line too short for them names
        // nothing.
        const std::size_t statement_length = static_cast<std::size_t>(semicolon + 1);
        const std::size_t name_start = statement_length + 2;
        modes.layer_mode_code.push_back(line.Left(statement_length).utf8_string());
        modes.layer_mode_names.Add(name_start < line.length() ? line.Mid(name_start) : wxString());
    }
    return modes;
}

const std::vector<wxString>& standard_wipe_mode_names() {
    static const std::vector<wxString> names{"fade",      "circular", "circularinverse", "flip",
                                             "pushright", "pushleft", "pushrightfade",   "pushleftfade",
                                             "wiperight", "wipeleft", "fadealpha"};
    return names;
}
