// One block of text from the TCP text input as an OSC packet: the text is
// split at runs of " \t\r\n"; the first token is the address and must begin
// with "/kvn/"; every further token is an argument: a whole decimal number
// a double, a decimal number before the first "d" a double, a whole int32
// or one before the first "i" a 64-bit integer, anything else a string.
// The packet is a bundle time-tagged time_tag holding the one message.
//
// Threads: any.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The packet's size in buffer; 0 when the text holds no "/kvn/" address.
// Throws (the OSC library's out-of-memory exception) when the packet does
// not fit capacity bytes.
std::size_t tcp_text_packet(const std::string& text, char* buffer, std::size_t capacity, std::uint64_t time_tag);
