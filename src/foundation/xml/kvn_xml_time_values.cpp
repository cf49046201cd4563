/*
 * Stores times as whole seconds and reads them back through one strict integer parser shared by
 * both kinds. Writers divide milliseconds by 1000 and readers multiply by 1000, so fractions of a
 * second are lost on a round trip. Dates also pass through seconds_since_1970, which replaces what
 * cannot be stored with a marker value.
 */
#include "foundation/xml/kvn_xml_time_values.h"

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include "foundation/text/kvn_number_text.h"

namespace {

// Marks an invalid date in the file. For xml_get_time_ms the same number is an ordinary value,
// read as -1000 ms.
constexpr std::int64_t invalid_seconds = -1;
constexpr std::int64_t seconds_limit = std::numeric_limits<std::int32_t>::max();

// The whole text as a decimal integer in the signed 32-bit range (leading
// white space and a sign allowed, nothing after the digits).
std::optional<std::int32_t> whole_int32(const char* text) {
    if (!text) return std::nullopt;
    // strtoll sets errno on overflow but does not reset it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    const long long number = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || errno == ERANGE) return std::nullopt;
    // long long is wider than 32 bits: 3000000000 passes strtoll and is refused only here.
    if (number < std::numeric_limits<std::int32_t>::min() || number > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(number);
}

template <typename T>
std::optional<std::int32_t> read_seconds(TiXmlElement* element, xml_named_value<T> value) {
    kvn_xml_detail::require_arguments(element, value.name, value.value);
    return whole_int32(element->Attribute(value.name));
}

void put_seconds(TiXmlElement* element, const char* name, std::int64_t seconds) {
    element->SetAttribute(name, kvn_number_text::format_int(seconds).c_str());
}

std::int64_t seconds_since_1970(const wxDateTime& time) {
    if (!time.IsValid()) return invalid_seconds;
    const std::int64_t milliseconds = time.GetValue().GetValue();
    // Must come before the division, which truncates toward zero: -500 ms would become 0 and be
    // stored as the start of 1970.
    if (milliseconds < 0) return invalid_seconds;
    const std::int64_t seconds = milliseconds / 1000;
    // The limit itself is excluded, so 2147483646 is the last second that can be stored.
    return seconds >= seconds_limit ? invalid_seconds : seconds;
}

}  // namespace

TiXmlElement*& xml_put_time_ms(TiXmlElement*& element, xml_named_value<const std::int64_t> value) {
    kvn_xml_detail::require_arguments(element, value.name, value.value);
    put_seconds(element, value.name, *value.value / 1000);
    return element;
}

TiXmlElement*& xml_get_time_ms(TiXmlElement*& element, xml_named_value<std::int64_t> value) {
    // Widened before multiplying, since 2147483647 * 1000 does not fit in 32 bits.
    if (auto seconds = read_seconds(element, value)) *value.value = std::int64_t{*seconds} * 1000;
    return element;
}

TiXmlElement*& xml_put_datetime(TiXmlElement*& element, xml_named_value<const wxDateTime> value) {
    kvn_xml_detail::require_arguments(element, value.name, value.value);
    put_seconds(element, value.name, seconds_since_1970(*value.value));
    return element;
}

TiXmlElement*& xml_get_datetime(TiXmlElement*& element, xml_named_value<wxDateTime> value) {
    // Only -1 gives the invalid date; another negative number is taken as a time before 1970, so
    // -5 is five seconds before the epoch.
    if (auto seconds = read_seconds(element, value)) {
        *value.value = *seconds == invalid_seconds ? wxDateTime() : wxDateTime(wxLongLong(*seconds) * 1000);
    }
    return element;
}
