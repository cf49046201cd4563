/*
 * Builds reply packets in an OSC stream and passes the finished ones to the sender. Beginning a
 * reply opens the bundle and message and writes the leading arguments, the caller appends its own
 * through the returned interface, and finishing closes the message before the bundle and sends the
 * bytes. One reply can be open at a time, and it is owned here, not by the caller.
 */
#include "net/osc/kvn_osc_replies.h"

#include <cstdint>
#include <stdexcept>
#include <vector>

#include <osc/OscOutboundPacketStream.h>

#include "net/osc/kvn_osc_packet_buffers.h"
#include "net/osc/kvn_osc_sender.h"

// A reply being built in a buffer of its own (a widget may build other
// packets in the thread's buffer meanwhile).
class kvn_osc_replies::open_reply : public kvn_osc_reply {
public:
    // The stream writes into the vector's storage, so the buffer must be declared before the
    // stream and never be resized.
    explicit open_reply(std::size_t capacity) : buffer_(capacity), stream_(buffer_.data(), buffer_.size()) {}

    void append_float(float value) override { stream_ << value; }
    // Passed as a C string, the text ends at its first null byte.
    void append_string(const std::string& text) override { stream_ << text.c_str(); }
    void append_int32(std::int32_t value) override { stream_ << static_cast<osc::int32>(value); }
    void append_bool(bool value) override { stream_ << value; }
    void append_rgba(std::uint32_t value) override { stream_ << osc::RgbaColor(value); }
    void begin_array() override { stream_ << osc::BeginArray; }
    void end_array() override { stream_ << osc::EndArray; }
    std::size_t packet_size() const override { return stream_.Size(); }

    osc::OutboundPacketStream& stream() { return stream_; }

private:
    std::vector<char> buffer_;
    osc::OutboundPacketStream stream_;
};

kvn_osc_replies::kvn_osc_replies(kvn_osc_sender& sender) : sender_(sender) {}

kvn_osc_replies::~kvn_osc_replies() = default;

kvn_osc_reply& kvn_osc_replies::begin_reply(const kvn_osc_received_message& message, const std::string& id) {
    // A reply still open is destroyed unsent here, so a reference to it must not be used any more.
    open_ = std::make_unique<open_reply>(sender_.packet_capacity());
    const std::int64_t clock = kvn_frame_clock_ms();
    osc::OutboundPacketStream& stream = open_->stream();
    stream << osc::BeginBundle(static_cast<osc::uint64>(clock)) << osc::BeginMessage("/kvn/reply");
    if (!id.empty()) stream << id.c_str();
    stream << message.address().c_str() << static_cast<osc::int64>(kvn_frame_clock_ms32());
    return *open_;
}

void kvn_osc_replies::finish_reply(kvn_osc_reply& reply) {
    // The check is by identity: only the reply begun last is accepted, and only once.
    if (!open_ || &reply != open_.get()) throw std::logic_error("finishing an OSC reply that was not begun");
    // Moving ownership to a local leaves no reply open even when closing or sending throws, and
    // keeps the bytes alive until the send returns.
    const std::unique_ptr<open_reply> finished = std::move(open_);
    osc::OutboundPacketStream& stream = finished->stream();
    stream << osc::EndMessage << osc::EndBundle;
    send_reply(stream.Data(), stream.Size());
}

void kvn_osc_replies::send_reply(const char* packet, std::size_t size) { sender_.send_reply(packet, size); }
