// A blocking TCP client over IPv4 for short request-and-answer exchanges:
// connect, read what arrives, write, close. Every wait (the connection,
// each read, each write) is bounded by one time-out.
//
// It needs no toolkit application or event loop, so any thread may own
// one. An object belongs to one thread at a time.
#pragma once
#include <chrono>
#include <cstddef>
#include <string>

class kvn_tcp_client {
public:
    kvn_tcp_client() = default;
    ~kvn_tcp_client();
    kvn_tcp_client(const kvn_tcp_client&) = delete;
    kvn_tcp_client& operator=(const kvn_tcp_client&) = delete;

    void set_timeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }
    std::chrono::milliseconds timeout() const { return timeout_; }

    // Resolves host (a name or dotted IPv4 address) and connects, waiting
    // up to the time-out. A connection still open is closed first. False
    // when the name does not resolve, the port is outside 1..65535, the
    // peer refuses or does not answer in time.
    bool connect(const std::string& host, int port);
    bool is_connected() const { return fd_ >= 0; }

    // Waits up to the time-out for the first bytes and reads what has
    // arrived, at most capacity bytes. 0 on time-out, end of stream, error
    // or when not connected.
    std::size_t read_some(void* buffer, std::size_t capacity);

    // Sends every byte; each wait for room is bounded by the time-out.
    bool write_all(const void* data, std::size_t count);

    // Closes the connection; nothing when none is open.
    void close();

private:
    bool wait_for(short events);

    int fd_ = -1;
    std::chrono::milliseconds timeout_{5000};
};
