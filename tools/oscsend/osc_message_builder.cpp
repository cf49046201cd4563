/*
 * Builds a liblo message from a type string and a list of value texts. build_osc_message has
 * values_for_types check the letters and count the values they need, then walks the letters again
 * and adds the next value or a bare flag for each. An unknown letter, a wrong count or an unusable
 * value throws oscsend_error.
 */
#include "osc_message_builder.h"

#include <charconv>
#include <string_view>

#include "osc_send_request.h"

namespace oscsend {
namespace {

// The letters here must match the cases in add_value: one without a case would use up a value and
// add nothing. The same holds for takes_none and add_flag.
bool takes_value(char letter)
{
    return std::string_view("ihfdsSc").find(letter) != std::string_view::npos;
}

bool takes_none(char letter)
{
    return std::string_view("TFNI").find(letter) != std::string_view::npos;
}

template <typename Number>
Number number_from(const std::string& text, char letter)
{
    Number value{};
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    // The whole text must be the number: for type i, 1.5 stops at the point and 3000000000 does
    // not fit, so both throw.
    if (text.empty() || result.ec != std::errc() || result.ptr != end)
        throw oscsend_error(std::string("value \"") + text + "\" is no number for type '" + letter + "'");
    return value;
}

void add_value(lo_message message, char letter, const std::string& text)
{
    switch (letter) {
    case 'i': lo_message_add_int32(message, number_from<int32_t>(text, letter)); break;
    case 'h': lo_message_add_int64(message, number_from<int64_t>(text, letter)); break;
    case 'f': lo_message_add_float(message, number_from<float>(text, letter)); break;
    case 'd': lo_message_add_double(message, number_from<double>(text, letter)); break;
    case 's': lo_message_add_string(message, text.c_str()); break;
    case 'S': lo_message_add_symbol(message, text.c_str()); break;
    case 'c':
        // Counts bytes, so a UTF-8 character beyond ASCII is refused.
        if (text.size() != 1)
            throw oscsend_error("value \"" + text + "\" is not one character for type 'c'");
        lo_message_add_char(message, text[0]);
        break;
    }
}

void add_flag(lo_message message, char letter)
{
    switch (letter) {
    case 'T': lo_message_add_true(message); break;
    case 'F': lo_message_add_false(message); break;
    case 'N': lo_message_add_nil(message); break;
    case 'I': lo_message_add_infinitum(message); break;
    }
}

}  // namespace

// "iTs" needs 2 values, since T is complete in its letter.
size_t values_for_types(const std::string& types)
{
    size_t count = 0;
    for (const char letter : types) {
        if (takes_value(letter))
            ++count;
        else if (!takes_none(letter))
            throw oscsend_error(std::string("unknown type letter '") + letter + "'");
    }
    return count;
}

message_ptr build_osc_message(const std::string& types, const std::vector<std::string>& values)
{
    // This check keeps values[next++] in range below: "iTs" reads values[0] for i and values[1]
    // for s.
    if (values_for_types(types) != values.size())
        throw oscsend_error("the type string \"" + types + "\" does not match the values");
    message_ptr message(lo_message_new());
    size_t next = 0;
    for (const char letter : types) {
        if (takes_value(letter))
            add_value(message.get(), letter, values[next++]);
        else
            add_flag(message.get(), letter);
    }
    return message;
}

}  // namespace oscsend
