// Chained XML value helpers for numbers and flags: each writer sets one
// named attribute of the element, each reader reads it back into the
// caller's variable, and both return the element reference they were given,
// so that a record is written and read as one chain of calls in attribute
// order:
//
//     xml_put_int(xml_put_double(element, {"speed", &speed}), {"count", &count});
//     xml_get_int(xml_get_double(element, {"speed", &speed}), {"count", &count});
//
// Writers replace the value of an existing attribute in place (its position
// stays) or append the attribute. Number texts are locale-independent:
// doubles and floats in "%g" with six significant digits, ints in "%d",
// flags as 1 and 0. Readers leave the target unchanged when the attribute is
// missing or holds no number (the unsigned reader: only when missing); they
// never report anything. The element pointer, the name and the target must
// be given (std::invalid_argument otherwise).
//
// Texts, times, lists, points, widgets and blobs have their own headers
// (kvn_xml_text_values.h, kvn_xml_time_values.h, kvn_xml_lists.h,
// kvn_xml_points.h, kvn_xml_widget_values.h, kvn_xml_blob.h).
#pragma once
#include <cstdint>

#include <tinyxml.h>

#include "foundation/xml/kvn_xml_named_value.h"

// General form, six significant digits: 0.5, 600, 1e+06, 1.23457e+06.
// Read as scanf "%lf" does: the longest numeric prefix ("1.5abc" gives 1.5).
TiXmlElement*& xml_put_double(TiXmlElement*& element, xml_named_value<const double> value);
TiXmlElement*& xml_get_double(TiXmlElement*& element, xml_named_value<double> value);

// Widened to double and written and read as a double.
TiXmlElement*& xml_put_float(TiXmlElement*& element, xml_named_value<const float> value);
TiXmlElement*& xml_get_float(TiXmlElement*& element, xml_named_value<float> value);

// "%d"; read as scanf "%d" does ("12abc" gives 12, "1.5" gives 1).
TiXmlElement*& xml_put_int(TiXmlElement*& element, xml_named_value<const int> value);
TiXmlElement*& xml_get_int(TiXmlElement*& element, xml_named_value<int> value);

// "1" or "0"; read as an int: true only for exactly 1 (2 and -1 read false).
TiXmlElement*& xml_put_bool(TiXmlElement*& element, xml_named_value<const bool> value);
TiXmlElement*& xml_get_bool(TiXmlElement*& element, xml_named_value<bool> value);

// "%d" of the same 32 bits (4294967295 is written as -1). Whenever the
// attribute exists it is read as atoi does (a number beyond the int range
// saturates) and its 32 bits are taken back as unsigned, so -1 reads as
// 4294967295 and text without a leading number gives 0.
TiXmlElement*& xml_put_uint(TiXmlElement*& element, xml_named_value<const std::uint32_t> value);
TiXmlElement*& xml_get_uint(TiXmlElement*& element, xml_named_value<std::uint32_t> value);
