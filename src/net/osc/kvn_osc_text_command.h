// The OSC text command: an address and its arguments as one line of text,
// tokens separated by blanks, tabs, carriage returns and line feeds. A token
// that reads completely as a floating-point number is a float32 argument
// (divided by 65535 when translate_int is on and the address does not
// contain "set"), any other token a string. The packet is a bundle
// time-tagged with the frame clock holding that one message; no token gives
// a message with an empty address.
//
// Threads: any.
#pragma once
#include <cstddef>
#include <string>

// Builds the packet into buffer; its size. Throws the packet builder's
// "out of buffer memory" when it does not fit.
std::size_t build_osc_text_command(const std::string& text, bool translate_int, char* buffer, std::size_t capacity);
