/*
 * Argument checks shared by the chained value helpers, made before the attribute is read or
 * written, so a throwing call leaves element and target untouched.
 */
#include "foundation/xml/kvn_xml_named_value.h"

#include <stdexcept>
#include <string>

#include <tinyxml.h>

namespace kvn_xml_detail {

void require_arguments(const TiXmlElement* element, const char* name, const void* target) {
    if (!element) throw std::invalid_argument("XML value helper called without an element");
    if (!name) throw std::invalid_argument("XML value helper called without an attribute name");
    // Tested last because the message includes the name, which must not be null here.
    if (!target) throw std::invalid_argument(std::string("XML value helper called without a target for ") + name);
}

const char* required_attribute(const TiXmlElement* element, const char* name, const void* target) {
    require_arguments(element, name, target);
    return element->Attribute(name);
}

}  // namespace kvn_xml_detail
