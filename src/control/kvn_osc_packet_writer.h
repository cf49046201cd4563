// kvn_osc_packet_writer: writes one OSC bundle holding one message into a
// buffer the caller owns, through the OSC library's packet stream. The
// caller announces how many arguments the message takes and writes exactly
// that many. A write that would pass the end of the buffer throws
// kvn_osc_out_of_buffer and leaves the buffer's contents undefined.
//
// The bundle's time tag is written as a plain 64-bit number (the engine
// time in milliseconds), as every reply of the program carries it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include <osc/OscOutboundPacketStream.h>

class kvn_osc_out_of_buffer : public std::runtime_error {
public:
    kvn_osc_out_of_buffer() : std::runtime_error("OSC packet does not fit its buffer") {}
};

class kvn_osc_packet_writer {
public:
    kvn_osc_packet_writer(char* buffer, std::size_t capacity);

    // "#bundle", the time tag and the element size of its one message,
    // which begins here with its address and room for the type tags of
    // argument_count arguments.
    void begin_bundle_message(std::uint64_t time_tag, const std::string& address, std::size_t argument_count);
    void add_string(const std::string& text);
    void add_int64(std::int64_t value);
    void add_blob(const void* data, std::size_t size);
    // Checks that every announced argument was written and fills in the
    // message's size. Returns the size of the whole packet.
    std::size_t end_bundle_message();

    std::size_t size() const { return stream_.Size(); }

    // Bytes an OSC string or blob takes with its padding (and, for a blob,
    // its size field).
    static std::size_t padded_string_size(std::size_t length);
    static std::size_t padded_blob_size(std::size_t size);
    // Bytes of a bundle holding one message with that address, that many
    // arguments and argument_bytes of argument data.
    static std::size_t bundle_message_size(const std::string& address, std::size_t argument_count,
                                           std::size_t argument_bytes);

private:
    void count_argument();

    osc::OutboundPacketStream stream_;
    std::size_t arguments_left_ = 0;  // announced arguments not yet written
};

// The leading arguments of every reply ("/kvn/reply"): the id string when
// it is not empty, the received address and the engine time in ms; then
// extra_arguments more of the caller's. The bundle is time-tagged with the
// same engine time.
void begin_osc_reply_packet(kvn_osc_packet_writer& writer, const std::string& received_address, const std::string& id,
                            std::int64_t time_ms, std::size_t extra_arguments);
// Bytes of such a reply with extra_argument_bytes of the caller's arguments.
std::size_t osc_reply_packet_size(const std::string& received_address, const std::string& id,
                                  std::size_t extra_arguments, std::size_t extra_argument_bytes);
