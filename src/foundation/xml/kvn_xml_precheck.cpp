#include "foundation/xml/kvn_xml_precheck.h"

namespace {

// Where the markup that starts at begin ends: just past the first
// occurrence of terminator, or the end of the text.
std::size_t precheck_skip_past(std::string_view text, std::size_t begin, std::string_view terminator) {
    const std::size_t found = text.find(terminator, begin);
    return found == std::string_view::npos ? text.size() : found + terminator.size();
}

// The parser takes '<' followed by a letter (every byte from 127 up counts
// as one) or '_' as the start of an element; anything else is an unknown
// node.
bool precheck_starts_element(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x7F || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_';
}

// The tag that opens at begin ('<' + name): just past its '>', or the end of
// the text. Quoted attribute values may hold '>' and '<'. self_closing tells
// whether the tag ended in "/>".
std::size_t precheck_skip_tag(std::string_view text, std::size_t begin, bool& self_closing) {
    self_closing = false;
    char previous = '\0';
    for (std::size_t i = begin + 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"' || c == '\'') {
            const std::size_t close = text.find(c, i + 1);
            if (close == std::string_view::npos) return text.size();
            i = close;
            previous = c;
        } else if (c == '>') {
            self_closing = previous == '/';
            return i + 1;
        } else {
            previous = c;
        }
    }
    return text.size();
}

}  // namespace

std::size_t kvn_xml_precheck::nesting_depth(std::string_view text, std::size_t limit) {
    std::size_t depth = 0;
    std::size_t deepest = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t open = text.find('<', i);
        if (open == std::string_view::npos) break;
        const std::string_view rest = text.substr(open);
        if (rest.starts_with("<!--")) {
            i = precheck_skip_past(text, open + 4, "-->");
        } else if (rest.starts_with("<![CDATA[")) {
            i = precheck_skip_past(text, open + 9, "]]>");
        } else if (rest.starts_with("</")) {
            if (depth > 0) --depth;
            i = precheck_skip_past(text, open + 2, ">");
        } else if (rest.size() > 1 && precheck_starts_element(rest[1])) {
            // An empty element is a level of its own while it is parsed.
            bool self_closing = false;
            i = precheck_skip_tag(text, open, self_closing);
            const std::size_t reached = depth + 1;
            if (reached > deepest) deepest = reached;
            if (deepest > limit) return limit + 1;
            if (!self_closing) depth = reached;
        } else {
            // Declarations, processing instructions, document types and
            // unknown markup end at the first '>', as the parser reads them.
            i = precheck_skip_past(text, open + 1, ">");
        }
    }
    return deepest;
}

std::string kvn_xml_precheck::refusal(std::string_view text, std::size_t max_bytes) {
    if (text.size() > max_bytes) return "it is larger than " + std::to_string(max_bytes) + " bytes";
    if (nesting_depth(text, max_depth) > max_depth)
        return "its elements nest deeper than " + std::to_string(max_depth) + " levels";
    return {};
}
