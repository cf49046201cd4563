#include "control/kvn_parse_address_index.h"

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <string>

std::int32_t parse_address_index(const wxString& token) {
    const std::string text = token.utf8_string();
    if (text.empty()) return no_address_index;
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long number = std::strtol(begin, &end, 10);
    if (end == begin || *end != '\0' || errno == ERANGE) return no_address_index;
    // A long wider than 32 bits could still hold a number that does not fit
    // the result.
    if (number <= std::numeric_limits<std::int32_t>::min() || number > std::numeric_limits<std::int32_t>::max()) {
        return no_address_index;
    }
    return static_cast<std::int32_t>(number - 1);
}
