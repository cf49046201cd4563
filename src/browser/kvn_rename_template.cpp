/*
 * Splits a typed template once into prefix, counter and suffix, then builds each entry's name from
 * its index. The names are not checked while they are built; is_plain_file_name is a separate test
 * for the caller.
 */
#include "browser/kvn_rename_template.h"

#include <algorithm>

namespace {

// Longest digit field whose value is taken; a longer one counts from 0.
constexpr std::size_t longest_counted_digits = 18;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool is_plain_file_name(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

kvn_rename_template::kvn_rename_template(const std::string& typed, std::size_t count) {
    std::string text = typed;
    const std::size_t dot = text.find_last_of('.');
    // The extension goes before the search for a field, so the 4 of "clip7.mp4" is not taken for
    // the counter: "clip7" remains and counts from 7.
    if (dot != std::string::npos && dot > 0) text.erase(dot);

    const std::size_t last_hash = text.find_last_of('#');
    const auto last_digit = std::find_if(text.rbegin(), text.rend(), is_digit);
    if (last_hash != std::string::npos) {
        std::size_t first = last_hash;
        while (first > 0 && text[first - 1] == '#') --first;
        prefix_ = text.substr(0, first);
        suffix_ = text.substr(last_hash + 1);
        counted_ = true;
    } else if (last_digit != text.rend()) {
        // The distance from the reverse iterator to rend is the index just after the digit. In
        // "a12b" the last digit is the 2, end is 3 and first goes back to 1.
        const std::size_t end = static_cast<std::size_t>(text.rend() - last_digit);
        std::size_t first = end - 1;
        while (first > 0 && is_digit(text[first - 1])) --first;
        const std::string digits = text.substr(first, end - first);
        prefix_ = text.substr(0, first);
        suffix_ = text.substr(end);
        counted_ = true;
        width_ = digits.size();
        // Eighteen digits fit in 64 bits, so the conversion cannot overflow. A longer field still
        // keeps its width for the padding.
        start_ = digits.size() <= longest_counted_digits ? std::stoull(digits) : 0;
    } else if (count > 1) {
        prefix_ = text;
        counted_ = true;
    } else {
        prefix_ = text;
    }
}

std::string kvn_rename_template::name_at(std::size_t index) const {
    if (!counted_) return prefix_;
    std::string number = std::to_string(start_ + index);
    // Pads but does not cut: "09" gives 09, 10 and so on, and "99" goes on with 100.
    if (number.size() < width_) number.insert(0, width_ - number.size(), '0');
    return prefix_ + number + suffix_;
}

std::string kvn_rename_template::file_name_at(std::size_t index, const std::string& extension) const {
    const std::string name = name_at(index);
    return extension.empty() ? name : name + "." + extension;
}
