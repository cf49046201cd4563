/*
 * Cuts list text into tokens and sorts those with the pack extension into accepted and refused
 * paths. pack_tokens leads: tokens cuts the text, is_pack_name drops what is no pack, and
 * is_safe_pack_path picks the result list. The checks look at characters alone and do not touch
 * the file system, so folder links are not seen here.
 */
#include "dialogs/kvn_fxpack_list.h"

namespace {

constexpr std::string_view fxpack_extension = ".fxpack";

bool fxpack_is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool fxpack_is_name_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == '-';
}

}  // namespace

std::vector<std::string> kvn_fxpack_list::tokens(std::string_view text) {
    std::vector<std::string> found;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && fxpack_is_blank(text[at])) ++at;
        const std::size_t start = at;
        while (at < text.size() && !fxpack_is_blank(text[at])) ++at;
        // Blanks at the end of the text leave start at text.size(); without this test they would
        // add an empty token.
        if (at > start) found.emplace_back(text.substr(start, at - start));
    }
    return found;
}

bool kvn_fxpack_list::is_pack_name(std::string_view token) {
    // The size test must come first: for a shorter token the subtraction would wrap around and
    // substr would throw.
    return token.size() >= fxpack_extension.size() &&
           token.substr(token.size() - fxpack_extension.size()) == fxpack_extension;
}

bool kvn_fxpack_list::is_safe_pack_path(std::string_view token) {
    if (!is_pack_name(token)) return false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = token.find('/', start);
        const std::string_view part = token.substr(start, end == std::string_view::npos ? end : end - start);
        // An empty part comes from a leading '/' or a double one, as in "a//b.fxpack".
        if (part.empty() || part == "." || part == "..") return false;
        for (const char c : part)
            if (!fxpack_is_name_char(c)) return false;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    // The file name itself holds more than the extension.
    const std::size_t slash = token.rfind('/');
    const std::string_view file = slash == std::string_view::npos ? token : token.substr(slash + 1);
    // Refuses a bare "fx/.fxpack", and also "a..b.fxpack", whose dots the loop above lets through
    // because they are only part of a name.
    return file.size() > fxpack_extension.size() && token.find("..") == std::string_view::npos;
}

kvn_fxpack_list::packs kvn_fxpack_list::pack_tokens(std::string_view text) {
    packs found;
    for (std::string& token : tokens(text)) {
        if (!is_pack_name(token)) continue;
        (is_safe_pack_path(token) ? found.accepted : found.refused).push_back(std::move(token));
    }
    return found;
}
