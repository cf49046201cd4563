/*
 * Turns number vectors into one attribute text and back. Integers are joined with "," and floats
 * are each closed with ";", but both readers cut the text with the same splitter. They differ in
 * what they do with its pieces: the integer reader skips empty ones and appends, while the float
 * reader starts from a cleared vector and counts an empty piece as 0.
 */
#include "foundation/xml/kvn_xml_lists.h"

#include <charconv>
#include <string>
#include <string_view>

#include "foundation/text/kvn_number_text.h"

namespace {

// The pieces between separators; the empty piece after a final separator
// (and the only piece of an empty text) is left out.
std::vector<std::string> list_items(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string_view::npos) end = text.size();
        pieces.emplace_back(text.substr(start, end - start));
        // For "1,,2" start runs 0, 2, 3 and gives "1", "" and "2". For "1;" it becomes 2, the text
        // size, so the loop ends without a trailing piece.
        start = end + 1;
    }
    return pieces;
}

// printf "%f" in the "C" locale.
std::string format_fixed(double value) {
    // With sign, point and six decimals the longest text is 317 characters, so to_chars always has
    // room and its error code needs no check.
    char buffer[400];  // the largest double has 309 integer digits
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    // to_chars writes no terminating null; result.ptr marks the end.
    return std::string(buffer, result.ptr);
}

}  // namespace

TiXmlElement*& xml_put_int_vector(TiXmlElement*& element, xml_named_value<const std::vector<int>> value) {
    kvn_xml_detail::require_arguments(element, value.name, value.value);
    std::string text;
    for (int number : *value.value) {
        if (!text.empty()) text += ',';
        text += kvn_number_text::format_int(number);
    }
    element->SetAttribute(value.name, text.c_str());
    return element;
}

TiXmlElement*& xml_get_int_vector(TiXmlElement*& element, xml_named_value<std::vector<int>> value) {
    kvn_xml_detail::require_arguments(element, value.name, value.value);
    const char* text = element->Attribute(value.name);
    if (!text) return element;
    for (const std::string& piece : list_items(text, ','))
        if (!piece.empty()) value.value->push_back(kvn_number_text::to_int(piece));
    return element;
}

TiXmlElement*& xml_put_float_vector(TiXmlElement*& element, xml_named_value<const std::vector<float>> value) {
    kvn_xml_detail::require_arguments(element, value.name, value.value);
    std::string text;
    // The number of decimals is fixed, so a tiny value such as 0.0000001 is stored as 0.000000 and
    // comes back as 0.
    for (float number : *value.value) text += format_fixed(number) + ';';
    element->SetAttribute(value.name, text.c_str());
    return element;
}

TiXmlElement*& xml_get_float_vector(TiXmlElement*& element, xml_named_value<std::vector<float>> value) {
    kvn_xml_detail::require_arguments(element, value.name, value.value);
    value.value->clear();
    const char* text = element->Attribute(value.name);
    if (!text) return element;
    for (const std::string& piece : list_items(text, ';'))
        value.value->push_back(static_cast<float>(kvn_number_text::scan_double(piece.c_str()).value_or(0.0)));
    return element;
}
