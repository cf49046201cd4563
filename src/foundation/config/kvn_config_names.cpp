// Names of the configuration store: section-key sanitising, the reversible
// encoding of names that XML cannot hold as they are, and the escaping of
// such names in a file read from disk.
#include <algorithm>
#include <cctype>

#include "foundation/config/kvn_config.h"

namespace {

constexpr std::string_view kEscapePrefix = "_kvn_";

bool is_ascii_alpha(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_ascii_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// What the XML parser accepts as the first and the following characters of a
// name (bytes above the ASCII range are parts of UTF-8 letters).
bool is_name_start(unsigned char c) { return is_ascii_alpha(c) || c == '_' || c >= 0x80; }
bool is_name_char(unsigned char c) {
    return is_ascii_alpha(c) || is_ascii_digit(c) || c == '_' || c == '-' || c == '.' || c == ':' || c >= 0x80;
}

bool stores_as_is(std::string_view name) {
    if (name.empty() || !is_name_start(static_cast<unsigned char>(name[0]))) return false;
    if (name.substr(0, kEscapePrefix.size()) == kEscapePrefix) return false;
    for (char c : name)
        if (!is_name_char(static_cast<unsigned char>(c))) return false;
    return true;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Text the parser kept as unknown that opens no comment, document type or
// processing instruction: an element whose name the parser could not read.
bool is_unread_element(const TiXmlNode& node) {
    if (!node.ToUnknown()) return false;
    const char first = node.Value()[0];
    return first != '\0' && first != '!' && first != '?';
}

// The element that unknown text ("1bad a=\"1\" /", between '<' and '>')
// stands for, its name in stored form and without children; null when the
// text is no element.
std::unique_ptr<TiXmlElement> element_from_unread(std::string_view text) {
    const size_t name_end = std::min(text.find_first_of(" \t\r\n/"), text.size());
    if (name_end == 0) return nullptr;
    const std::string_view rest = text.substr(name_end);
    const size_t last = rest.find_last_not_of(" \t\r\n");
    const bool closed = last != std::string_view::npos && rest[last] == '/';
    std::string xml = "<" + kvn_config_encode_name(text.substr(0, name_end));
    xml.append(rest);
    xml.append(closed ? ">" : "/>");
    TiXmlDocument parsed;
    parsed.Parse(xml.c_str(), nullptr, TIXML_ENCODING_UTF8);
    const TiXmlNode* only = parsed.FirstChild();
    if (parsed.Error() || !only || !only->ToElement() || only->NextSibling()) return nullptr;
    return std::unique_ptr<TiXmlElement>(only->Clone()->ToElement());
}

}  // namespace

std::string sanitize_config_key(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        if (is_ascii_alpha(u) || is_ascii_digit(u))
            out.push_back(static_cast<char>(std::tolower(u)));
        else
            out.push_back('_');
    }
    return out;
}

// Names that are valid as they stand are stored unchanged. Any other name
// (a leading digit, a blank, punctuation) is stored as the prefix followed by
// the name, with every character the parser would refuse, and '-', written
// as '-' and two hex digits. "3dmodel" is stored as "_kvn_3dmodel".
std::string kvn_config_encode_name(std::string_view name) {
    if (stores_as_is(name)) return std::string(name);
    static const char hex[] = "0123456789ABCDEF";
    std::string out(kEscapePrefix);
    for (char c : name) {
        unsigned char u = static_cast<unsigned char>(c);
        if (is_name_char(u) && c != '-') {
            out.push_back(c);
        } else {
            out.push_back('-');
            out.push_back(hex[u >> 4]);
            out.push_back(hex[u & 15]);
        }
    }
    return out;
}

std::string kvn_config_decode_name(std::string_view stored) {
    if (stored.substr(0, kEscapePrefix.size()) != kEscapePrefix) return std::string(stored);
    std::string out;
    for (size_t i = kEscapePrefix.size(); i < stored.size(); ++i) {
        if (stored[i] == '-' && i + 2 < stored.size()) {
            int hi = hex_value(stored[i + 1]);
            int lo = hex_value(stored[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(stored[i]);
    }
    return out;
}

// Replaces, below `node`, every element the parser could not read for its
// name by the element with the stored form of that name. Returns the first
// unknown text that is no element (left in place), or null.
const TiXmlNode* kvn_config::escape_unreadable_names(TiXmlNode& node) {
    for (TiXmlNode* child = node.FirstChild(); child; child = child->NextSibling()) {
        if (is_unread_element(*child)) {
            const std::unique_ptr<TiXmlElement> element = element_from_unread(child->Value());
            TiXmlNode* replaced = element ? node.ReplaceChild(child, *element) : nullptr;
            if (!replaced) return child;
            child = replaced;
        } else if (const TiXmlNode* unreadable = escape_unreadable_names(*child)) {
            return unreadable;
        }
    }
    return nullptr;
}
