// kvn_osc_dispatcher: routes each received OSC message on the GUI thread.
// Nothing is routed while the program shuts down or while none of the
// receiving settings is on (/osc/ receive, receive_universe_showcontrol,
// /osc/rs232/ receive_osc_rs232, /io/tcpgeneric/ tcpgeneric_open). A first
// string argument "MSGID<number>" is the message id that replies carry.
// Then, first match wins: "/tuio" anywhere, "/kvn/log" anywhere,
// "/kvn/io/simulate" anywhere, exactly "/kvn/broadcast", exactly
// "/kvn/midi", "/kvn/master" anywhere (show and keystone loads),
// "/kvn/universe" anywhere (the UNIVERSE ping), else a widget address.
//
// Threads: GUI thread.
#pragma once
#include <cstddef>
#include <functional>
#include <string>

#include <ip/IpEndpointName.h>

class kvn_config;
class kvn_osc_message;
class kvn_osc_received_message;
class kvn_osc_replies;
class kvn_osc_sender;
class kvn_osc_targets;

class kvn_osc_dispatcher {
public:
    // targets: where messages go; replies: where answers to them go (every
    // message carries it); parse_text_command: queues a text command (the
    // "/kvn/io/simulate" strings that begin with "/"); time_signal: takes
    // a "/kvn/broadcast" message (its arguments from position on), true
    // when it counts as a sign of life of the master; own_broadcast: true
    // for a datagram of this machine itself, whose simulated events are
    // not applied twice.
    using time_signal_handler =
        std::function<bool(const kvn_osc_received_message&, std::size_t position, const IpEndpointName& sender)>;
    kvn_osc_dispatcher(kvn_osc_sender& sender, kvn_osc_replies& replies, kvn_osc_targets& targets, kvn_config& config,
                       std::function<void(const std::string&)> parse_text_command, time_signal_handler time_signal,
                       std::function<bool(const IpEndpointName&)> own_broadcast);

    // Walks a whole packet (bundles nested to any depth, in order, time tags
    // ignored). A message that throws is skipped; the next one goes on.
    void dispatch_packet(const char* data, std::size_t size, const IpEndpointName& sender);
    void dispatch(const kvn_osc_message& message, const IpEndpointName& sender);

    static constexpr int universe_ping_port = 7051;

private:
    void dispatch_element(const char* data, std::size_t size, const IpEndpointName& sender);
    void master_command(const kvn_osc_message& message, std::size_t position, const IpEndpointName& sender);
    void universe_ping(const kvn_osc_message& message, std::size_t position);
    void widget_address(const kvn_osc_message& message, std::size_t position, const std::string& message_id);
    void load_track_blob(const kvn_osc_message& message, std::size_t position);

    kvn_osc_sender& sender_;
    kvn_osc_replies& replies_;
    kvn_osc_targets& targets_;
    kvn_config& config_;
    std::function<void(const std::string&)> parse_text_command_;
    time_signal_handler time_signal_;
    std::function<bool(const IpEndpointName&)> own_broadcast_;
};
