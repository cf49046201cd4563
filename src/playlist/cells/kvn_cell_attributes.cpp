/*
 * Copies single XML attributes into a cell's fields through a local value, so that a field changes
 * only after its attribute was read successfully.
 */
#include "playlist/cells/kvn_cell_attributes.h"

#include <stdexcept>

#include <tinyxml.h>

void read_cell_int(const TiXmlElement& element, const char* name, std::int32_t& field) {
    int value = 0;
    if (element.QueryIntAttribute(name, &value) == TIXML_SUCCESS) field = value;
}

void read_cell_bool(const TiXmlElement& element, const char* name, bool& field) {
    int value = 0;
    // Only 1 means true; 0, 2 or -1 all store false.
    if (element.QueryIntAttribute(name, &value) == TIXML_SUCCESS) field = value == 1;
}

void read_cell_text(const TiXmlElement& element, const char* name, wxString& field) {
    const char* raw = element.Attribute(name);
    if (!raw) return;
    const wxString text = wxString::FromUTF8(raw);
    // FromUTF8 answers invalid input with an empty string, so an empty result from non-empty bytes
    // means broken UTF-8, while an attribute that is really empty clears the field.
    if (text.empty() && *raw != '\0') throw std::runtime_error("");
    field = text;
}
