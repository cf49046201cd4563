// The narrow text form of attribute values written by the XML value helpers.
//
// Plain texts are UTF-8. The other texts (UI texts, labels, combo texts,
// attribute names given as toolkit texts) use the system's narrow encoding,
// which on this platform is UTF-8 as well, the same as the configuration
// store. A text that cannot be encoded is stored as the empty text, and an
// attribute that does not decode reads as the empty text.
#pragma once
#include <string>

#include <wx/string.h>

namespace kvn_xml_text {

std::string to_narrow(const wxString& text);
wxString from_narrow(const char* text);

}  // namespace kvn_xml_text
