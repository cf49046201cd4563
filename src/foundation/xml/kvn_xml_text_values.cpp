/*
 * Carries wxString texts to and from attributes, with kvn_xml_text doing the encoding in both
 * directions. The second pair of helpers adds a language step on the wxString side: untranslate
 * runs before encoding, translate after decoding.
 */
#include "foundation/xml/kvn_xml_text_values.h"

#include "foundation/report/kvn_translation.h"
#include "foundation/xml/kvn_xml_text.h"

TiXmlElement*& xml_put_string(TiXmlElement*& element, xml_named_value<const wxString> value) {
    kvn_xml_detail::require_arguments(element, value.name, value.value);
    element->SetAttribute(value.name, kvn_xml_text::to_narrow(*value.value).c_str());
    return element;
}

TiXmlElement*& xml_get_string(TiXmlElement*& element, xml_named_value<wxString> value) {
    // Only a missing attribute keeps the old target; one that is present but empty replaces it
    // with the empty text.
    if (const char* text = kvn_xml_detail::required_attribute(element, value))
        *value.value = kvn_xml_text::from_narrow(text);
    return element;
}

TiXmlElement*& xml_put_untranslated_string(TiXmlElement*& element, xml_named_value<const wxString> value) {
    kvn_xml_detail::require_arguments(element, value.name, value.value);
    element->SetAttribute(value.name, kvn_xml_text::to_narrow(untranslate(*value.value)).c_str());
    return element;
}

TiXmlElement*& xml_get_translated_string(TiXmlElement*& element, xml_named_value<wxString> value) {
    if (const char* text = kvn_xml_detail::required_attribute(element, value))
        *value.value = translate(kvn_xml_text::from_narrow(text));
    return element;
}
