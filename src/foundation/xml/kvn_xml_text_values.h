// Chained XML value helpers for texts (see kvn_xml_values.h for the shape).
#pragma once
#include <tinyxml.h>
#include <wx/string.h>

#include "foundation/xml/kvn_xml_named_value.h"

// Plain text, stored as UTF-8. Whenever the attribute exists it is read
// back; text that is not valid UTF-8 reads as the empty text.
TiXmlElement*& xml_put_string(TiXmlElement*& element, xml_named_value<const wxString> value);
TiXmlElement*& xml_get_string(TiXmlElement*& element, xml_named_value<wxString> value);

// A user-interface text, stored in its source language (untranslate) and
// read back in the current UI language (translate), so that files do not
// depend on the language of the user who saved them.
TiXmlElement*& xml_put_untranslated_string(TiXmlElement*& element, xml_named_value<const wxString> value);
TiXmlElement*& xml_get_translated_string(TiXmlElement*& element, xml_named_value<wxString> value);
