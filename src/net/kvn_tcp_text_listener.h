// kvn_tcp_text_listener: a TCP server on one IPv4 address (0.0.0.0 for all
// interfaces) that hands every block of bytes a client sends (at most 1024
// at a time) to a callback, on its one worker thread; it sends nothing
// back. Accepted connections get TCP_NODELAY and live until the client
// closes them or the server stops; at most max_connections at once, a
// further one is closed as it is accepted (one log line a second at most
// tells how many were).
//
// Threads: start and stop on the owner's thread (the worker is joined in
// stop); the callback on the worker thread.
#pragma once
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "net/kvn_wake_pipe.h"

class kvn_tcp_text_listener {
public:
    static constexpr int receive_buffer_size = 1024;
    static constexpr std::size_t max_connections = 64;

    explicit kvn_tcp_text_listener(std::function<void(const std::string& chunk)> on_chunk);
    ~kvn_tcp_text_listener();
    kvn_tcp_text_listener(const kvn_tcp_text_listener&) = delete;
    kvn_tcp_text_listener& operator=(const kvn_tcp_text_listener&) = delete;

    // Stops a running server, then listens on address:port (address a
    // dotted IPv4 address) and starts the worker. Throws std::runtime_error
    // (with the system's reason) when the address is none or the port
    // cannot be listened on.
    void start(const std::string& address, std::uint16_t port);
    // Closes every connection and the listening socket; joins the worker.
    void stop();
    bool is_running() const { return worker_.joinable(); }

private:
    void run();
    // Closes a connection beyond the limit; logs the count at most once a second.
    void refuse(int client);

    std::function<void(const std::string&)> on_chunk_;
    int listener_ = -1;
    kvn_wake_pipe wake_;
    std::thread worker_;
    // The worker's: connections refused since the last line, and its time.
    std::uint64_t refused_unlogged_ = 0;
    std::chrono::steady_clock::time_point refusal_line_{};
    bool refusal_logged_ = false;
};
