/*
 * Compiles each expression at the first call of its accessor and returns the same object
 * afterwards.
 */
#include "startup/kvn_startup_patterns.h"

#include <stdexcept>

namespace {

wxRegEx& checked(wxRegEx& regex, const char* pattern) {
    // Tested at every call, so a pattern that failed to compile throws each time.
    if (!regex.IsValid()) throw std::logic_error(std::string("cannot compile the regular expression ") + pattern);
    return regex;
}

constexpr const char* layer_digit_text = "\\/[0-9]\\/";
// The type group is greedy: "uniform lowp float gain;" gives type "lowp float" and name "gain".
constexpr const char* effect_uniform_text = ".{0,}(uniform)[ \t](.*)[ \t](.*)(;)";

}  // namespace

wxRegEx& layer_digit_element_pattern() {
    static wxRegEx pattern(layer_digit_text, wxRE_DEFAULT);
    return checked(pattern, layer_digit_text);
}

wxRegEx& effect_uniform_pattern() {
    static wxRegEx pattern(effect_uniform_text, wxRE_DEFAULT);
    return checked(pattern, effect_uniform_text);
}
