// Chained XML value helpers for number lists (see kvn_xml_values.h for the
// shape).
#pragma once
#include <vector>

#include <tinyxml.h>

#include "foundation/xml/kvn_xml_named_value.h"

// "%d" values separated by "," ("1,2,3"; an empty list gives ""). The reader
// appends to the list without clearing it: every non-empty piece between
// commas gives its leading number, 0 when it has none ("1,,2" appends 1, 2).
// A missing attribute leaves the list unchanged.
TiXmlElement*& xml_put_int_vector(TiXmlElement*& element, xml_named_value<const std::vector<int>> value);
TiXmlElement*& xml_get_int_vector(TiXmlElement*& element, xml_named_value<std::vector<int>> value);

// Every value in "%f" (six decimals) followed by ";", the last one too
// ("0.500000;1.000000;"). The reader always empties the list first, also
// when the attribute is missing; then every piece gives its leading number
// as atof does ("0.5;;1" gives 0.5, 0, 1); the empty piece after the final
// ";" gives nothing.
TiXmlElement*& xml_put_float_vector(TiXmlElement*& element, xml_named_value<const std::vector<float>> value);
TiXmlElement*& xml_get_float_vector(TiXmlElement*& element, xml_named_value<std::vector<float>> value);
