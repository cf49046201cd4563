// How clips and layers nest their controls in their own elements: a child
// element named after the role ("slider_begin", "listbox_mode") holds the
// element the control writes of itself. Reading gives the control the first
// child element of that child, after two checks: an element of another kind
// than the control writes is refused (it is reported with the owner's
// message and the control keeps its value), and the number attributes
// ("value", "loval", "hival", "elements") that hold letters or read as NaN
// or infinity ("nan", "inf", "1e999") are dropped as if missing.
//
// GUI thread only.
#pragma once
#include <cstdint>
#include <optional>

#include <wx/string.h>

class TiXmlElement;
class kvn_widget;

// The attribute as a finite number; empty when missing, not a number, NaN
// or infinite.
std::optional<double> finite_xml_number(const TiXmlElement& element, const char* name);

// Appends <role> holding the control's element to parent.
void store_control_xml(TiXmlElement& parent, const char* role, kvn_widget& control);

// The control loads the first child element of holder when that element
// is named kind (null: any name); otherwise the control is left as it is,
// and an element of a wrong kind is reported as refusal. True when it
// loaded.
bool load_control_from_holder(const TiXmlElement& holder, const char* kind, kvn_widget& control, std::int32_t load_mode,
                              const wxString& refusal);
// The same for parent's child role; false when parent has none.
bool load_control_xml(const TiXmlElement& parent, const char* role, const char* kind, kvn_widget& control,
                      std::int32_t load_mode, const wxString& refusal);
