// Chained XML value helpers for times (see kvn_xml_values.h for the shape).
// Both are stored in whole seconds as a signed decimal and read back only
// when the whole text is a decimal integer in the signed 32-bit range;
// otherwise, and when the attribute is missing, the target is unchanged.
#pragma once
#include <cstdint>

#include <tinyxml.h>
#include <wx/datetime.h>

#include "foundation/xml/kvn_xml_named_value.h"

// Milliseconds, stored as seconds truncated toward zero (3999 ms as 3,
// -1500 ms as -1) and read back as that many seconds in milliseconds.
TiXmlElement*& xml_put_time_ms(TiXmlElement*& element, xml_named_value<const std::int64_t> value);
TiXmlElement*& xml_get_time_ms(TiXmlElement*& element, xml_named_value<std::int64_t> value);

// Seconds since 1970-01-01 00:00:00 UTC. An invalid date, a date before
// 1970 and one whose seconds reach 2147483647 are stored as -1, which reads
// back as the invalid date.
TiXmlElement*& xml_put_datetime(TiXmlElement*& element, xml_named_value<const wxDateTime> value);
TiXmlElement*& xml_get_datetime(TiXmlElement*& element, xml_named_value<wxDateTime> value);
