/*
 * Tests and reads single arguments of a received message by their type tag. The tests look at the
 * tag before the value, so an argument of another type gives false instead of the exception
 * string_value would throw; an index past the last argument still throws.
 */
#include "control/kvn_osc_received_message.h"

#include <stdexcept>

#include <wx/string.h>

bool osc_arg_is_number(const kvn_osc_received_message& message, std::size_t index) {
    switch (message.type_tag(index)) {
        case 'd':
        case 'f':
        case 'h':
        case 'i': return true;
        default: return false;
    }
}

double osc_arg_as_double(const kvn_osc_received_message& message, std::size_t index) {
    if (!osc_arg_is_number(message, index)) throw std::runtime_error("wrong argument type");
    return message.number_value(index);
}

bool osc_arg_is_string(const kvn_osc_received_message& message, std::size_t index, const char* text) {
    return message.type_tag(index) == 's' && message.string_value(index) == text;
}

// Text that is not valid UTF-8 converts to an empty string, so it matches no non-empty word.
bool osc_arg_is_word(const kvn_osc_received_message& message, std::size_t index, const char* word) {
    return message.type_tag(index) == 's' && wxString::FromUTF8(message.string_value(index)).IsSameAs(word, false);
}
