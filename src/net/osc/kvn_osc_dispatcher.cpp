/*
 * Unpacks received OSC packets and routes each message by its address. dispatch_packet() walks
 * nested bundles down to single messages, dispatch() strips an optional message id and picks a
 * handler, and an address no branch claims goes to the targets as a widget address. The handlers
 * share the argument position that dispatch() worked out, so they read the same first argument
 * with or without an id. Faults are caught at two levels, per message and per packet, so bad input
 * ends only its own part.
 */
#include "net/osc/kvn_osc_dispatcher.h"

#include <cstdlib>
#include <sstream>
#include <vector>

#include <lzf.h>
#include <tinyxml.h>

#include <osc/OscOutboundPacketStream.h>
#include <osc/OscPrintReceivedElements.h>
#include <osc/OscReceivedElements.h>

#include "foundation/config/kvn_config.h"
#include "foundation/report/kvn_caught_fault_report.h"
#include "foundation/report/kvn_report.h"
#include "foundation/system/kvn_shell_state.h"
#include "foundation/xml/kvn_xml_precheck.h"
#include "net/osc/kvn_osc_malformed_log.h"
#include "net/osc/kvn_osc_message.h"
#include "net/osc/kvn_osc_packet_buffers.h"
#include "net/osc/kvn_osc_sender.h"
#include "net/osc/kvn_osc_targets.h"

namespace {

// Sets both the size of the decompression buffer and the bound given to the XML precheck, so a new
// value has to suit both.
constexpr std::size_t track_blob_text_limit = 32768;

bool dispatch_contains(const std::string& address, const char* part) { return address.find(part) != std::string::npos; }

bool dispatch_string_at(const kvn_osc_message& message, std::size_t position) {
    return position < message.argument_count() && message.type_tag(position) == 's';
}

// "MSGID" followed by a whole base-10 integer.
bool is_message_id(const std::string& text) {
    // MSGID42 passes; MSGID alone and MSGID42a do not, because strtol must read at least one digit
    // and stop exactly at the end. A sign is accepted too, as in MSGID-3.
    if (text.rfind("MSGID", 0) != 0 || text.size() == 5) return false;
    const char* digits = text.c_str() + 5;
    char* end = nullptr;
    std::strtol(digits, &end, 10);
    return end != digits && *end == '\0';
}

// Any one of the four inputs is enough, since packets from all of them share one dispatch path.
bool dispatch_receiving_on(kvn_config& config) {
    return config.get(kvn_settings::osc_receive) || config.get(kvn_settings::osc_receive_universe_showcontrol) ||
           config.get(kvn_settings::osc_rs232_receive_osc_rs232) ||
           config.get(kvn_settings::io_tcpgeneric_tcpgeneric_open);
}

bool dispatch_equals_ignoring_case(const std::string& a, const char* b) {
    const std::string other(b);
    if (a.size() != other.size()) return false;
    // The cast to unsigned char is needed because tolower() is undefined for negative char values.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(other[i])))
            return false;
    return true;
}

}  // namespace

kvn_osc_dispatcher::kvn_osc_dispatcher(kvn_osc_sender& sender, kvn_osc_replies& replies, kvn_osc_targets& targets,
                                       kvn_config& config, std::function<void(const std::string&)> parse_text_command,
                                       time_signal_handler time_signal,
                                       std::function<bool(const IpEndpointName&)> own_broadcast)
    : sender_(sender),
      replies_(replies),
      targets_(targets),
      config_(config),
      parse_text_command_(std::move(parse_text_command)),
      time_signal_(std::move(time_signal)),
      own_broadcast_(std::move(own_broadcast)) {}

void kvn_osc_dispatcher::dispatch_packet(const char* data, std::size_t size, const IpEndpointName& sender) {
    try {
        dispatch_element(data, size, sender);
    } catch (...) {
        // A malformed packet is dropped whole; the next one goes on.
        static kvn_caught_fault_report report("kvn_osc_dispatcher: a packet");
        report.report_current_exception();
    }
}

// Calls itself for each bundle element, so bundles inside bundles come out as single messages in
// their packet order. A fault in a message is caught here and the elements after it still run. A
// fault in a bundle's framing leaves through all levels to dispatch_packet() and ends the packet,
// though elements already dispatched keep their effect.
void kvn_osc_dispatcher::dispatch_element(const char* data, std::size_t size, const IpEndpointName& sender) {
    const osc::ReceivedPacket packet(data, size);
    if (!packet.IsBundle()) {
        try {
            dispatch(kvn_osc_message(data, size, &replies_), sender);
        } catch (...) {
            // One bad message never stops the ones after it.
            static kvn_caught_fault_report report("kvn_osc_dispatcher: a message");
            report.report_current_exception();
        }
        return;
    }
    const osc::ReceivedBundle bundle(packet);
    for (auto element = bundle.ElementsBegin(); element != bundle.ElementsEnd(); ++element)
        dispatch_element(element->Contents(), static_cast<std::size_t>(element->Size()), sender);
}

void kvn_osc_dispatcher::dispatch(const kvn_osc_message& message, const IpEndpointName& sender) {
    // The settings are tested at dispatch because text commands reach the queue without any
    // receive thread; with all four off, those are dropped here too.
    if (kvn_shell::is_shutting_down() || !dispatch_receiving_on(config_)) return;

    std::size_t position = 0;
    std::string message_id;
    // Only the first argument can be an id. From here on position is the index of the first real
    // argument, 1 after an id and 0 otherwise, and it may equal the argument count.
    if (dispatch_string_at(message, 0) && is_message_id(message.string_value(0))) {
        message_id = message.string_value(0);
        position = 1;
    }
    if (config_.get(kvn_settings::osc_dump_received)) {
        std::ostringstream text;
        text << message.parsed();
        KVN_INFO("OSC:" + text.str());
    }

    const std::string address = message.address();
    // The first match wins and several tests accept their text anywhere in the address, so the
    // order matters: a new branch must stand above any test that would also match its address.
    if (dispatch_contains(address, "/tuio")) {
        targets_.tuio_message(message);
    } else if (dispatch_contains(address, "/kvn/log")) {
        if (dispatch_string_at(message, position)) KVN_INFO(message.string_value(position));
    } else if (dispatch_contains(address, "/kvn/io/simulate")) {
        const bool distributing = config_.get(kvn_settings::osc_broadcast_distribute_io_events);
        // Events are not replayed while this machine distributes its own, nor when the datagram is
        // its own broadcast; otherwise they could circle between machines.
        if (!dispatch_string_at(message, position) || distributing || own_broadcast_(sender)) return;
        const std::string events = message.string_value(position);
        // Text starting with a slash is itself an OSC command. It is queued, not dispatched from
        // here, and since this runs inside the drain it is handled in a later round of the same
        // frame.
        if (events.rfind('/', 0) == 0) {
            parse_text_command_(events);
        } else {
            targets_.simulate_events(events);
        }
    } else if (address == "/kvn/broadcast") {
        // kvn_osc passes this on to its sync object and restarts its frame count when the signal
        // is taken.
        time_signal_(message, position, sender);
    } else if (address == "/kvn/midi") {
        // The count covers all arguments, so a message with an id in front of its words must still
        // total four to get through.
        if (message.argument_count() == 4) targets_.midi_timecode(message.argument_words(4));
    } else if (dispatch_contains(address, "/kvn/master")) {
        master_command(message, position, sender);
    } else if (dispatch_contains(address, "/kvn/universe")) {
        universe_ping(message, position);
    } else {
        widget_address(message, position, message_id);
    }
}

void kvn_osc_dispatcher::master_command(const kvn_osc_message& message, std::size_t position,
                                        const IpEndpointName& sender) {
    if (!dispatch_string_at(message, position)) return;
    const std::string address = message.address();
    // The command is whatever follows the last slash, in any letter case, so
    // /kvn/master/LOAD_SHOWFILE loads a show file. Other commands fall through without a report.
    const std::string command = address.substr(address.rfind('/') + 1);
    const std::string path = message.string_value(position);
    if (dispatch_equals_ignoring_case(command, "load_showfile")) {
        const std::string from = osc_endpoint_text(sender);
        KVN_INFO("OSC remote load of the show file " + path + " from " + from);
        targets_.load_showfile(path, from);
    } else if (dispatch_equals_ignoring_case(command, "load_keystonefile")) {
        KVN_INFO("OSC remote load of the keystone file " + path + " from " + osc_endpoint_text(sender));
        targets_.load_keystone_file(path);
    }
}

void kvn_osc_dispatcher::universe_ping(const kvn_osc_message& message, std::size_t position) {
    // Exactly one argument is allowed, so a ping with an id before the address is ignored.
    if (message.argument_count() != 1 || !dispatch_string_at(message, position)) return;
    // Only dotted addresses: a name lookup would stall the GUI thread.
    const std::uint32_t address = kvn_osc_sender::numeric_address(message.string_value(position));
    // The stream writes into this thread's shared packet buffer, so the packet has to be sent
    // before anything else on the thread builds one.
    osc::OutboundPacketStream stream(sender_.thread_packet_buffer(), sender_.packet_capacity());
    stream << osc::BeginBundle(1) << osc::BeginMessage("/kvn/universe/ping") << osc::EndMessage << osc::EndBundle;
    sender_.sendCore(stream.Data(), stream.Size(), universe_ping_port, address);
}

void kvn_osc_dispatcher::widget_address(const kvn_osc_message& message, std::size_t position,
                                        const std::string& message_id) {
    const std::string address = message.address();
    // The targets get the first try. Only a message they resolved but did not take, and that has
    // an argument left after the id, goes on to the blob check below.
    const kvn_osc_address_delivery delivery = targets_.deliver_to_address(message, message_id);
    if (delivery == kvn_osc_address_delivery::unresolved) {
        // The setting does not silence the message; it only moves it from the peer error report to
        // the plain log.
        if (config_.get(kvn_settings::osc_silent_resolver_error))
            KVN_INFO("could not resolve " + address);
        else
            report_peer_error("could not resolve " + address);
        return;
    }
    if (delivery == kvn_osc_address_delivery::taken || position >= message.argument_count()) return;
    if (message.type_tag(position) == 'b')
        load_track_blob(message, position);
    else
        report_peer_error("could not handle unknown command to " + address);
}

void kvn_osc_dispatcher::load_track_blob(const kvn_osc_message& message, std::size_t position) {
    const std::vector<char> blob = message.blob_value(position);
    std::vector<char> text(track_blob_text_limit);
    // lzf_decompress() returns 0 for damaged data and also when the output does not fit, so a blob
    // that unpacks to more than 32768 bytes is dropped like a broken one. An empty blob never
    // reaches the library.
    const unsigned int length = blob.empty() ? 0
                                             : lzf_decompress(blob.data(), static_cast<unsigned int>(blob.size()),
                                                              text.data(), static_cast<unsigned int>(text.size()));
    if (length == 0) return;
    // The decompressed bytes carry no terminating zero, so the string must be built with the
    // length.
    const std::string xml(text.data(), length);
    // The parser must never see text that would exhaust the stack.
    if (const std::string refusal = kvn_xml_precheck::refusal(xml, track_blob_text_limit); !refusal.empty()) {
        report_peer_error("track blob refused: " + refusal);
        return;
    }
    TiXmlDocument document;
    document.Parse(xml.c_str());
    TiXmlElement* root = document.FirstChildElement("KovantaPatch_V2_0");
    TiXmlElement* track = root ? root->FirstChildElement("Track") : nullptr;
    // Only the first Track under the expected root is loaded, and without either nothing happens.
    // The element belongs to document and dies with it on return, so the target must not keep a
    // reference to it.
    if (track) targets_.load_tracks_xml(*track);
}
