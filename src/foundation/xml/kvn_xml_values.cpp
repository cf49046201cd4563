/*
 * Converts numbers and flags to attribute texts and back. The writers share the put template and
 * differ only in the formatter they hand it. The readers fetch the text through
 * required_attribute, which checks the arguments first, and all but the unsigned one then go
 * through an optional, so the target is assigned only when a number was found.
 */
#include "foundation/xml/kvn_xml_values.h"

#include <optional>
#include <string>

#include "foundation/text/kvn_number_text.h"

namespace {

// The result of format is wrapped in std::string so that a formatter may return either a
// std::string or, as the flag writer does, a plain character pointer.
template <typename T, typename Format>
TiXmlElement*& put(TiXmlElement*& element, xml_named_value<const T> value, Format format) {
    kvn_xml_detail::require_arguments(element, value.name, value.value);
    element->SetAttribute(value.name, std::string(format(*value.value)).c_str());
    return element;
}

// A null text becomes nullopt, so callers treat a missing attribute and one without a number
// alike.
std::optional<int> read_int(const char* text) { return text ? kvn_number_text::scan_int(text) : std::nullopt; }
std::optional<double> read_double(const char* text) { return text ? kvn_number_text::scan_double(text) : std::nullopt; }

}  // namespace

TiXmlElement*& xml_put_double(TiXmlElement*& element, xml_named_value<const double> value) {
    // Six significant digits limit the round trip: 1234567 is written as 1.23457e+06 and returns
    // as 1234570.
    return put(element, value, [](double v) { return kvn_number_text::format_double(v); });
}

TiXmlElement*& xml_get_double(TiXmlElement*& element, xml_named_value<double> value) {
    if (auto number = read_double(kvn_xml_detail::required_attribute(element, value))) *value.value = *number;
    return element;
}

TiXmlElement*& xml_put_float(TiXmlElement*& element, xml_named_value<const float> value) {
    // Widening 0.1f gives about 0.100000001, which six digits bring back to 0.1.
    return put(element, value, [](float v) { return kvn_number_text::format_double(v); });
}

TiXmlElement*& xml_get_float(TiXmlElement*& element, xml_named_value<float> value) {
    if (auto number = read_double(kvn_xml_detail::required_attribute(element, value)))
        *value.value = static_cast<float>(*number);
    return element;
}

TiXmlElement*& xml_put_int(TiXmlElement*& element, xml_named_value<const int> value) {
    return put(element, value, [](int v) { return kvn_number_text::format_int(v); });
}

TiXmlElement*& xml_get_int(TiXmlElement*& element, xml_named_value<int> value) {
    if (auto number = read_int(kvn_xml_detail::required_attribute(element, value))) *value.value = *number;
    return element;
}

TiXmlElement*& xml_put_bool(TiXmlElement*& element, xml_named_value<const bool> value) {
    return put(element, value, [](bool v) { return v ? "1" : "0"; });
}

TiXmlElement*& xml_get_bool(TiXmlElement*& element, xml_named_value<bool> value) {
    // A text without a number skips the assignment, so the flag keeps its old value instead of
    // turning false.
    if (auto number = read_int(kvn_xml_detail::required_attribute(element, value))) *value.value = *number == 1;
    return element;
}

TiXmlElement*& xml_put_uint(TiXmlElement*& element, xml_named_value<const std::uint32_t> value) {
    return put(element, value,
               [](std::uint32_t v) { return kvn_number_text::format_int(static_cast<std::int32_t>(v)); });
}

TiXmlElement*& xml_get_uint(TiXmlElement*& element, xml_named_value<std::uint32_t> value) {
    if (const char* text = kvn_xml_detail::required_attribute(element, value))
        *value.value = static_cast<std::uint32_t>(kvn_number_text::to_int(text));
    return element;
}
