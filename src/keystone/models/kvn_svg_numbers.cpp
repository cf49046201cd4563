/*
 * Scans a borrowed text from one position, which a successful read moves just past what it took.
 * The reads of numbers, flags and expected characters skip separators first. The letter run is
 * read where the position stands, so a caller skips separators before asking for it.
 */
#include "keystone/models/kvn_svg_numbers.h"

#include <charconv>
#include <cmath>

namespace {

bool svg_numbers_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void kvn_svg_numbers::skip_separators() {
    while (!at_end()) {
        const char c = text_[pos_];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != ',') return;
        ++pos_;
    }
}

bool kvn_svg_numbers::take(char c) {
    skip_separators();
    if (peek() != c) return false;
    ++pos_;
    return true;
}

std::string_view kvn_svg_numbers::word() {
    const std::size_t begin = pos_;
    while (!at_end() && ((text_[pos_] >= 'a' && text_[pos_] <= 'z') || (text_[pos_] >= 'A' && text_[pos_] <= 'Z')))
        ++pos_;
    return text_.substr(begin, pos_ - begin);
}

bool kvn_svg_numbers::number(float& value) {
    skip_separators();
    std::size_t i = pos_;
    const std::size_t n = text_.size();
    if (i < n && (text_[i] == '+' || text_[i] == '-')) ++i;
    const std::size_t mantissa = i;
    while (i < n && svg_numbers_digit(text_[i])) ++i;
    if (i < n && text_[i] == '.') {
        ++i;
        while (i < n && svg_numbers_digit(text_[i])) ++i;
    }
    // Refuses a sign with nothing behind it and a lone point, while "5." and ".5" pass because
    // each has a digit.
    if (i == mantissa || (i == mantissa + 1 && text_[mantissa] == '.')) return false;
    if (i < n && (text_[i] == 'e' || text_[i] == 'E')) {
        // The exponent counts only when a digit follows, so "2em" reads as 2 and leaves "em" to
        // the caller.
        std::size_t j = i + 1;
        if (j < n && (text_[j] == '+' || text_[j] == '-')) ++j;
        if (j < n && svg_numbers_digit(text_[j])) {
            while (j < n && svg_numbers_digit(text_[j])) ++j;
            i = j;
        }
    }
    std::size_t begin = pos_;
    // std::from_chars accepts a leading minus but no plus, so the plus is stepped over.
    if (text_[begin] == '+') ++begin;
    float parsed = 0.0f;
    const auto [end, error] = std::from_chars(text_.data() + begin, text_.data() + i, parsed);
    if (error != std::errc() || end != text_.data() + i || !std::isfinite(parsed)) return false;
    value = parsed;
    pos_ = i;
    return true;
}

bool kvn_svg_numbers::flag(bool& value) {
    skip_separators();
    // Takes one character rather than a number: in "0110 20" two flags read 0 and 1, and the next
    // number is 10.
    if (peek() != '0' && peek() != '1') return false;
    value = peek() == '1';
    ++pos_;
    return true;
}
