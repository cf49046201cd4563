#include "foundation/xml/kvn_xml_text.h"

#include "foundation/text/kvn_number_text.h"

namespace kvn_xml_text {

std::string to_narrow(const wxString& text) {
    // The conversion gives an empty buffer for a text holding a code point
    // that UTF-8 cannot carry (a lone surrogate).
    const wxScopedCharBuffer utf8 = text.utf8_str();
    if (!utf8.data() || (utf8.length() == 0 && !text.empty())) return {};
    std::string narrow(utf8.data(), utf8.length());
    return kvn_number_text::is_valid_utf8(narrow) ? narrow : std::string();
}

wxString from_narrow(const char* text) {
    if (!text || !kvn_number_text::is_valid_utf8(text)) return {};
    return wxString::FromUTF8(text);
}

}  // namespace kvn_xml_text
