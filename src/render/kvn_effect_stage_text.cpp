/*
 * Decodes a stage file's bytes to UTF-8 through wxConvAuto, then rewrites its line ends.
 */
#include "render/kvn_effect_stage_text.h"

#include <wx/convauto.h>
#include <wx/string.h>

namespace {

// Every line followed by one line feed.
std::string stage_text_lines(const std::string& text) {
    std::string lines;
    lines.reserve(text.size() + 1);
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos) {
            lines.append(text, at, std::string::npos);
            lines += '\n';
            break;
        }
        lines.append(text, at, end - at);
        lines += '\n';
        // CR LF counts as one break, so "a\r\nb" becomes "a\nb\n" without an empty line between.
        at = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}

}  // namespace

std::string decode_effect_stage_text(const std::string& bytes) {
    if (bytes.empty()) return {};
    const wxConvAuto conversion(wxFONTENCODING_ISO8859_1);
    const wxString text(bytes.data(), conversion, bytes.size());
    const wxScopedCharBuffer utf8 = text.utf8_str();
    // Passing the length keeps a zero byte inside the text from cutting it short.
    return stage_text_lines(std::string(utf8.data(), utf8.length()));
}
