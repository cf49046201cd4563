/*
 * Converts between formula text and the numbers behind the editor's sliders. recognise tries
 * regular expressions from the most specific to the simplest and returns form, base and range;
 * rebuild writes such a triple back as text that recognise reads again.
 */
#include "widgetkinds/routes/kvn_route_templates.h"

#include <array>
#include <charconv>
#include <regex>

#include "foundation/text/kvn_number_text.h"

namespace {

// Sign and leading digits are optional but the last character is a digit: "-3" and ".5" match,
// "2." does not as a whole.
constexpr const char* number_pattern = "([-+]?[0-9]*\\.?[0-9]+)";

// The four patterns in search order; constant after their first use.
const std::array<std::regex, 4>& patterns() {
    static const std::array<std::regex, 4> compiled{
        std::regex(std::string(number_pattern) + " *([-+]) *" + number_pattern + " *\\* *x", std::regex::extended),
        std::regex(std::string(number_pattern) + " *\\* *x", std::regex::extended),
        std::regex(std::string(number_pattern) + " *[+] *x", std::regex::extended),
        std::regex(std::string(number_pattern) + " *[-] *x", std::regex::extended),
    };
    return compiled;
}

double number_of(const std::string& text) { return kvn_number_text::scan_double(text.c_str()).value_or(0.0); }

// "%.3f" with a decimal point in every locale.
std::string three_decimals(double value) {
    char text[64];
    // Narrowing to float bounds the length: at most 39 digits, a sign, a point and three decimals
    // fit the 64 characters.
    const auto end = std::to_chars(text, text + sizeof text, static_cast<double>(static_cast<float>(value)),
                                   std::chars_format::fixed, 3);
    return std::string(text, end.ptr);
}

}  // namespace

std::optional<kvn_route_templates::linear> kvn_route_templates::recognise(const std::string& text) {
    const auto& found = patterns();
    std::smatch match;
    // This goes first because "0.5 - 0.25 * x" also contains form 1's "0.25 * x". It yields base
    // 0.5 and range -0.25.
    if (std::regex_search(text, match, found[0])) {
        const double m = number_of(match[3].str());
        return linear{0, number_of(match[1].str()), match[2].str() == "-" ? -m : m};
    }
    if (std::regex_search(text, match, found[1])) return linear{1, 0.0, number_of(match[1].str())};
    if (std::regex_search(text, match, found[2])) return linear{2, number_of(match[1].str()), 1.0};
    if (std::regex_search(text, match, found[3])) return linear{3, number_of(match[1].str()), -1.0};
    return std::nullopt;
}

std::string kvn_route_templates::rebuild(int form, double base, double range) {
    switch (form) {
        case 1: return three_decimals(range) + " * x";
        case 2: return three_decimals(base) + " + x";
        case 3: return three_decimals(base) + " - x";
        // A negative range gives "0.500 + -0.250 * x", which is recognised with the same numbers.
        default: return three_decimals(base) + " + " + three_decimals(range) + " * x";
    }
}
