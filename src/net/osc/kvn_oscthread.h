// kvn_oscthread: the OSC receive loop. The constructor binds a UDP socket
// (receive buffer raised, 65,536-byte datagram buffer) and starts a thread
// that waits on the socket and on a wake-up pipe; every datagram goes to the
// handler on that thread, which must only copy it on (the incoming queue).
// The destructor wakes the thread through the pipe and joins it.
//
// Threads: construct and destroy on one thread (the GUI thread); the
// handler runs on the receive thread.
#pragma once
#include <cstddef>
#include <functional>
#include <thread>

#include <ip/IpEndpointName.h>

#include "net/kvn_wake_pipe.h"

class kvn_oscthread {
public:
    using datagram_handler = std::function<void(const char* data, std::size_t size, const IpEndpointName& sender)>;

    static constexpr std::size_t datagram_buffer_size = 65536;
    static constexpr int wanted_receive_buffer = 8 << 20;

    // Binds endpoint (ANY_ADDRESS: every local address; port 0: one the
    // system picks) and starts the thread. Throws std::runtime_error with
    // the socket error's text when the socket cannot be made or bound.
    kvn_oscthread(const IpEndpointName& endpoint, datagram_handler handler);
    ~kvn_oscthread();
    kvn_oscthread(const kvn_oscthread&) = delete;
    kvn_oscthread& operator=(const kvn_oscthread&) = delete;

    // The bound port.
    int port() const { return port_; }
    // The socket's receive buffer in bytes as the system granted it.
    int receive_buffer_size() const;

private:
    void Entry();
    void receive_waiting_datagrams(char* buffer);

    int socket_ = -1;
    kvn_wake_pipe wake_;
    int port_ = 0;
    datagram_handler handler_;
    std::thread thread_;
};
