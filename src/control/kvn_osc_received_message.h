// kvn_osc_received_message: one received OSC message as widgets read it,
// its address, its arguments by position and the reply channel of the OSC
// object that received it. The OSC object implements it over its packet
// parser and hands it to kvn_widget::receive_osc on the GUI thread; the
// message lives for the length of that call.
#pragma once
#include <cstddef>
#include <string>

class kvn_osc_replier;
class kvn_osc_reply_sender;

class kvn_osc_received_message {
public:
    virtual ~kvn_osc_received_message() = default;

    // Where answers to this message go: the replies of the OSC object that
    // received it. Null for a message that came by no OSC object, which
    // nobody can answer.
    virtual kvn_osc_replier* replier() const { return nullptr; }
    virtual kvn_osc_reply_sender* reply_sender() const { return nullptr; }

    virtual std::string address() const = 0;
    virtual std::size_t argument_count() const = 0;
    // The OSC type tag of an argument: 'i' 32-bit and 'h' 64-bit integer,
    // 'f' float, 'd' double, 's' string, and the other tags of the format.
    // An index past the last argument throws std::out_of_range.
    virtual char type_tag(std::size_t index) const = 0;
    // A numeric argument ('i', 'h', 'f' or 'd') as a double; any other
    // argument throws std::runtime_error "wrong argument type".
    virtual double number_value(std::size_t index) const = 0;
    // A string argument ('s') in its 8-bit text; any other argument throws
    // std::runtime_error "wrong argument type".
    virtual std::string string_value(std::size_t index) const = 0;
};

// True when the argument is a double, float, 64-bit or 32-bit integer.
bool osc_arg_is_number(const kvn_osc_received_message& message, std::size_t index);
// The numeric argument as a double; throws std::runtime_error
// "wrong argument type" for any other (test with osc_arg_is_number first).
double osc_arg_as_double(const kvn_osc_received_message& message, std::size_t index);
// True when the argument is a string equal to text.
bool osc_arg_is_string(const kvn_osc_received_message& message, std::size_t index, const char* text);
// True when the argument is a string equal to word without regard to
// letter case (command words of tracks, layers and their managers).
bool osc_arg_is_word(const kvn_osc_received_message& message, std::size_t index, const char* word);
