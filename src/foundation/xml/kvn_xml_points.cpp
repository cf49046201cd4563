/*
 * Spreads float arrays over single attributes and gathers them again. One writing loop and one
 * reading loop do the work: the vector functions pass them a count of 3 or 4, and the matrix
 * functions call them once per group of four floats with an extended prefix. The element comes by
 * reference, so the float pointer is the one argument checked for null.
 */
#include "foundation/xml/kvn_xml_points.h"

#include <stdexcept>
#include <string>

#include "foundation/text/kvn_number_text.h"
#include "foundation/xml/kvn_xml_text.h"

namespace {

// The position in this table is also the index into the float array, so the order is part of the
// file format. It has four entries, so count must not exceed 4.
constexpr const char* component_names[] = {".x", ".y", ".z", ".w"};

void require_values(const void* values) {
    if (!values) throw std::invalid_argument("XML point helper called without values");
}

void put_components(TiXmlElement& element, const wxString& prefix, const float* values, int count) {
    require_values(values);
    const std::string base = kvn_xml_text::to_narrow(prefix);
    for (int i = 0; i < count; ++i)
        element.SetAttribute(base + component_names[i], kvn_number_text::format_double(values[i]));
}

void get_components(const TiXmlElement& element, const wxString& prefix, float* values, int count) {
    require_values(values);
    const std::string base = kvn_xml_text::to_narrow(prefix);
    for (int i = 0; i < count; ++i) {
        const char* text = element.Attribute((base + component_names[i]).c_str());
        // A missing attribute and a text without a number both end as nullopt, so value_or covers
        // the two cases and no old component survives.
        values[i] = static_cast<float>((text ? kvn_number_text::scan_double(text) : std::nullopt).value_or(0.0));
    }
}

wxString matrix_row_prefix(const wxString& prefix, int row) { return prefix + wxString::Format("_v%d", row + 1); }

}  // namespace

void xml_put_vec3(TiXmlElement& element, wxString prefix, const float* values) {
    put_components(element, prefix, values, 3);
}

void xml_get_vec3(const TiXmlElement& element, wxString prefix, float* values) {
    get_components(element, prefix, values, 3);
}

void xml_put_vec4(TiXmlElement& element, wxString prefix, const float* values) {
    put_components(element, prefix, values, 4);
}

void xml_get_vec4(const TiXmlElement& element, wxString prefix, float* values) {
    get_components(element, prefix, values, 4);
}

void xml_put_mat4(TiXmlElement& element, wxString prefix, const float* values) {
    require_values(values);
    // Row 2 of prefix "m" gets the prefix "m_v3" and the floats 8 to 11, stored as m_v3.x to
    // m_v3.w.
    for (int row = 0; row < 4; ++row) put_components(element, matrix_row_prefix(prefix, row), values + 4 * row, 4);
}

void xml_get_mat4(const TiXmlElement& element, wxString prefix, float* values) {
    require_values(values);
    for (int row = 0; row < 4; ++row) get_components(element, matrix_row_prefix(prefix, row), values + 4 * row, 4);
}
