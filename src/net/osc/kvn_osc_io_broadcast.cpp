/*
 * Turns one IO event into a line of text and broadcasts it as a one-message bundle. The setting is
 * checked first, so nothing is formatted or built while timesync is off. The packet is built in
 * the calling thread's shared buffer and must be sent before that thread builds another.
 */
#include "net/osc/kvn_osc_io_broadcast.h"

#include <cstdio>

#include <osc/OscException.h>
#include <osc/OscOutboundPacketStream.h>
#include <wx/log.h>

#include "foundation/config/kvn_config.h"
#include "net/osc/kvn_osc_packet_buffers.h"
#include "net/osc/kvn_osc_sender.h"

namespace {

const char* io_broadcast_mode_name(std::int32_t mode) {
    switch (mode) {
        case 1: return "fix";
        case 2: return "increment";
        case 3: return "decrement";
        default: return "none";
    }
}

}  // namespace

std::string kvn_osc_io_broadcast::event_text(const std::string& receiver_name, const std::string& key_text, float value,
                                             std::int32_t mode) {
    char number[64];
    // Writes six decimals, so 0.5 with mode 1 ends the text in "0.500000 fix". The longest finite
    // float needs 47 characters, which fits the array.
    std::snprintf(number, sizeof number, "%f", static_cast<double>(value));
    return receiver_name + " " + key_text + " " + number + " " + io_broadcast_mode_name(mode);
}

bool kvn_osc_io_broadcast::send(const std::string& receiver_name, const std::string& key_text, float value,
                                std::int32_t mode) {
    if (!config_.get(kvn_settings::osc_broadcast_timesync)) return false;
    const std::string text = event_text(receiver_name, key_text, value, mode);
    // A text too long for the buffer makes the stream throw before the send, so no partial bundle
    // goes out.
    try {
        osc::OutboundPacketStream stream(sender_.thread_packet_buffer(), sender_.packet_capacity());
        stream << osc::BeginBundle(static_cast<osc::uint64>(kvn_frame_clock_ms()))
               << osc::BeginMessage("/kvn/io/simulate") << text.c_str() << osc::EndMessage << osc::EndBundle;
        sender_.send_broadcast(stream.Data(), stream.Size());
    } catch (const osc::Exception& error) {
        wxLogDebug("IO event broadcast left out: %s", error.what());
        return false;
    }
    return true;
}
