/*
 * Checks a text place by place, then compares two texts as plain strings. That gives time order
 * because each field has a fixed width with leading zeros.
 */
#include "foundation/math/kvn_timecode_text.h"

#include <cstddef>

bool is_timecode_text(const wxString& text) {
    // The highest digit each place allows; ':' places are the separators.
    static constexpr char highest[] = "99:59:59:39";
    if (text.length() != 11) return false;
    const wxStringCharType* chars = text.wx_str();
    for (std::size_t at = 0; at < 11; ++at) {
        const wxStringCharType c = chars[at];
        if (highest[at] == ':') {
            if (c != ':') return false;
        } else if (c < '0' || c > static_cast<wxStringCharType>(highest[at])) {
            return false;
        }
    }
    return true;
}

int compare_timecode_text(const wxString& a, const wxString& b) {
    if (!is_timecode_text(a)) return -1;
    if (!is_timecode_text(b)) return 1;
    const int order = a.compare(b);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}
