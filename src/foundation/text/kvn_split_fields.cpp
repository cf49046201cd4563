/*
 * Cuts a text at its separators without copying characters.
 */
#include "foundation/text/kvn_split_fields.h"

std::vector<std::string_view> kvn_split_fields(std::string_view text, char separator) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        fields.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return fields;
        // After a trailing separator start equals the text's size, which substr accepts, giving
        // the last empty field.
        start = end + 1;
    }
}
