/*
 * Converts numbers to text and back, and checks digit and UTF-8 texts, without the process locale
 * deciding the result. Integers are parsed by hand in scan_int, on which to_int builds, while
 * scan_double passes an explicit locale to strtod_l. The scanners report a missing number as an
 * empty optional, which to_int turns into 0.
 */
#include "foundation/text/kvn_number_text.h"

#include "foundation/text/kvn_c_numeric_scope.h"

#include <locale.h>

#include <cctype>
#include <charconv>
#include <climits>
#include <cstdlib>

namespace kvn_number_text {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

std::string format_int(long long value) { return std::to_string(value); }

std::string format_double(double value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    // to_chars writes no terminating zero, so the string's end is taken from result.ptr.
    return std::string(buffer, result.ptr);
}

std::optional<int> scan_int(const char* text) {
    if (!text) return std::nullopt;
    const char* p = text;
    while (is_space(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = (*p++ == '-');
    if (!std::isdigit(static_cast<unsigned char>(*p))) return std::nullopt;
    long long value = 0;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
        // Once value exceeds INT_MAX + 1 it stops growing while further digits are skipped, so
        // long long cannot overflow. "99999999999" stops at 9999999999 and is clamped to INT_MAX
        // below. The + 1 covers the magnitude of INT_MIN.
        if (value <= static_cast<long long>(INT_MAX) + 1) value = value * 10 + (*p - '0');
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

std::optional<double> scan_double(const char* text) {
    if (!text) return std::nullopt;
    char* end = nullptr;
    double value = strtod_l(text, &end, kvn_c_locale());
    // strtod_l leaves end at the start of the text when it converted nothing, which tells this
    // case from a real 0.
    if (end == text) return std::nullopt;
    return value;
}

int to_int(std::string_view text) {
    // The copy adds the terminating zero that scan_int relies on and a string_view need not have.
    std::string copy(text);
    return scan_int(copy.c_str()).value_or(0);
}

bool is_signed_digits(std::string_view text) {
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

bool is_valid_utf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        size_t extra;
        unsigned min;
        if (c < 0x80) {
            ++i;
            continue;
        }
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            min = 0x80;
            c &= 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            min = 0x800;
            c &= 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            min = 0x10000;
            c &= 0x07;
        } else
            return false;
        // The last continuation byte must lie inside the text: at i = 0 with extra = 2, a text of
        // two bytes fails.
        if (i + extra >= text.size()) return false;
        unsigned code = c;
        for (size_t k = 1; k <= extra; ++k) {
            unsigned char cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            code = (code << 6) | (cc & 0x3F);
        }
        // min rejects overlong forms: C0 80 decodes to 0, below 0x80. The last range holds the
        // UTF-16 surrogates, which are not characters.
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

}  // namespace kvn_number_text
