// kvn_tcpgeneric_input: the TCP text input. While /io/tcpgeneric/
// tcpgeneric_open is on it listens at tcpgeneric_port (default 8080) on
// tcpgeneric_bind_address (default 0.0.0.0, all interfaces); every block of text a client sends becomes one OSC packet
// (tcp_text_packet, time-tagged with the engine time) that goes to the OSC
// object's incoming queue through deliver, as if it had come over UDP.
// Blocks without a "/kvn/" address are dropped; nothing is sent back.
// tcpgeneric_log_input logs every block, a stored change at once.
//
// Threads: construction, the opening and closing and destruction on the
// GUI thread; blocks arrive on the listener's worker thread, which calls
// deliver (its owner keeps the OSC object from going meanwhile).
#pragma once
#include <atomic>
#include <cstddef>
#include <functional>
#include <string>

#include "net/kvn_tcp_text_listener.h"

class kvn_config;

class kvn_tcpgeneric_input {
public:
    using deliver_function = std::function<void(const char* packet, std::size_t size)>;

    // Opens as the settings say (tcpgeneric_open_receiver).
    kvn_tcpgeneric_input(kvn_config& config, deliver_function deliver);
    ~kvn_tcpgeneric_input();
    kvn_tcpgeneric_input(const kvn_tcpgeneric_input&) = delete;
    kvn_tcpgeneric_input& operator=(const kvn_tcpgeneric_input&) = delete;

    // Stops the listener, then listens again when tcpgeneric_open is on
    // ("TCP Generic input: listen <port>"); a port that cannot be listened
    // on reports IO021 and leaves the input stopped. Always true.
    bool tcpgeneric_open_receiver();
    // Stops the listener; never throws. Always true.
    bool tcpgeneric_close_receiver();
    bool is_listening() const { return listener_.is_running(); }
    // The port of the last start (0 before it).
    int port() const { return port_; }
    // Times the listener was (re)started.
    int starts() const { return starts_; }

private:
    void on_chunk(const std::string& text);

    kvn_config& config_;
    deliver_function deliver_;
    int port_ = 0;
    int starts_ = 0;
    kvn_tcp_text_listener listener_{[this](const std::string& text) { on_chunk(text); }};
};
