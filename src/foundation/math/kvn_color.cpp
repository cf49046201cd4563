/*
 * Converts a colour to and from text and XML, and sends a pulsing variant of it to GL. Text is
 * written and read with the charconv functions, so the locale can't change the decimal point.
 * Readers overwrite a component only once its own token or attribute has parsed, so a caller can
 * preload defaults.
 */
#include "foundation/math/kvn_color.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>

#include <tinyxml.h>

#include "foundation/gl/kvn_gl_dispatch.h"
#include "foundation/system/kvn_shell_state.h"

namespace {

// "%f": fixed notation with six decimals, independent of the locale.
void append_fixed(std::string& text, float value) {
    // The longest finite float takes 47 characters here (sign, 39 digits, point, six decimals), so
    // 64 bytes are enough.
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value), std::chars_format::fixed, 6);
    text.append(buffer, result.ptr);
}

// The whole token as a finite decimal number (an optional sign, digits, a
// point, an exponent); nothing else may follow.
std::optional<float> read_number(std::string_view token) {
    // std::from_chars rejects a leading plus, so one is dropped. "+-1" keeps its plus and
    // therefore fails instead of reading as -1.
    if (token.size() > 1 && token[0] == '+' && token[1] != '-') token.remove_prefix(1);
    float value = 0.0f;
    const auto result = std::from_chars(token.data(), token.data() + token.size(), value, std::chars_format::general);
    // from_chars also accepts "inf" and "nan", which the finite test turns away; the pointer test
    // refuses a partial match such as "1.5x".
    if (result.ec != std::errc() || result.ptr != token.data() + token.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

bool is_separator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

kvn_color& kvn_color::add(const kvn_color& o) {
    r += o.r;
    g += o.g;
    b += o.b;
    a += o.a;
    return *this;
}

void kvn_color::set_color_pulsing() const {
    const std::int64_t t = kvn_shell::engine_time_ms();
    // The remainder is taken on integers, so a large engine time loses no precision. The pulse is
    // -0.15 at 0 ms, 0 at 500 ms and almost +0.15 at 999 ms, then drops straight back.
    const float pulse = static_cast<float>((t % 1000) - 500) * 0.001f * 0.3f;
    kvn_gl.Color4f(r + pulse, g + pulse, b + pulse, a);
}

std::string kvn_color::color_to_string() const { return ::color_to_string(*this); }

std::string color_to_string(const kvn_color& color) {
    std::string text;
    format_color_components(text, color);
    return text;
}

void format_color_components(std::string& text, const kvn_color& color) {
    append_fixed(text, color.r);
    text += ' ';
    append_fixed(text, color.g);
    text += ' ';
    append_fixed(text, color.b);
    text += ' ';
    append_fixed(text, color.a);
}

void color_from_string(kvn_color& color, std::string_view text) { parse_color_components(text, color); }

void parse_color_components(std::string_view text, kvn_color& color) {
    float* const components[4] = {&color.r, &color.g, &color.b, &color.a};
    std::size_t position = 0;
    for (int n = 0; n < 4; ++n) {
        while (position < text.size() && is_separator(text[position])) ++position;
        if (position == text.size()) return;
        const std::size_t start = position;
        while (position < text.size() && !is_separator(text[position])) ++position;
        // A bad token still uses up its slot: "1 x 0.5" sets r to 1, leaves g alone and sets b to
        // 0.5.
        if (const auto value = read_number(text.substr(start, position - start))) *components[n] = *value;
    }
}

void color_save_xml(const kvn_color& color, TiXmlNode& parent) {
    TiXmlElement element("color");
    element.SetDoubleAttribute("r", color.r);
    element.SetDoubleAttribute("g", color.g);
    element.SetDoubleAttribute("b", color.b);
    element.SetDoubleAttribute("a", color.a);
    // TinyXML stores a clone, so the local element may go out of scope.
    parent.InsertEndChild(element);
}

void color_load_xml(kvn_color& color, const TiXmlElement& element) {
    const std::pair<const char*, float*> attributes[] = {
        {"r", &color.r}, {"g", &color.g}, {"b", &color.b}, {"a", &color.a}};
    for (const auto& [name, component] : attributes) {
        double value = 0.0;
        if (element.QueryDoubleAttribute(name, &value) == TIXML_SUCCESS) *component = static_cast<float>(value);
    }
}
