// The argument of every chained XML value helper: the name of one attribute
// and a pointer to the caller's variable (or widget) it is written from or
// read into. The caller keeps the name alive for the call.
//
//     TiXmlElement* e = ...;
//     xml_put_int(xml_put_double(e, {"speed", &speed}), {"count", &count});
//     xml_put_widget_bool(e, xml_named_value{"loop", &loop_button});
#pragma once
#include <concepts>

class TiXmlElement;

template <typename T>
struct xml_named_value {
    const char* name;
    T* value;

    constexpr xml_named_value(const char* attribute_name, T* target) : name(attribute_name), value(target) {}

    // A value for a reader also serves a writer (T -> const T).
    template <typename U>
    requires std::convertible_to<U*, T*>
    constexpr xml_named_value(const xml_named_value<U>& other) : name(other.name), value(other.value) {}
};

template <typename T>
xml_named_value(const char*, T*) -> xml_named_value<T>;

namespace kvn_xml_detail {

// A missing element, name or target is a fault of the calling code, never
// of the file being read: it throws std::invalid_argument.
void require_arguments(const TiXmlElement* element, const char* name, const void* target);

// The text of the value's attribute, null when the element has none; checks
// the arguments first, as require_arguments().
const char* required_attribute(const TiXmlElement* element, const char* name, const void* target);

template <typename T>
const char* required_attribute(const TiXmlElement* element, xml_named_value<T> value) {
    return required_attribute(element, value.name, value.value);
}

}  // namespace kvn_xml_detail
