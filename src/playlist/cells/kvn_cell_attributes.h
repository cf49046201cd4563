// Reading the own attributes of a cell's file element: each reader leaves
// the field as it is when the attribute is missing (or, for numbers, holds
// no number). Text that is not UTF-8 damages the element: the text reader
// throws an exception with an empty message, which the cell's loading
// reports as its LS002 text.
#pragma once
#include <cstdint>

#include <wx/string.h>

class TiXmlElement;

void read_cell_int(const TiXmlElement& element, const char* name, std::int32_t& field);
void read_cell_bool(const TiXmlElement& element, const char* name, bool& field);
void read_cell_text(const TiXmlElement& element, const char* name, wxString& field);
