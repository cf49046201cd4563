// Test peers on 127.0.0.1 at a free port: a listener that only counts
// connection attempts, and a scripted peer that greets, takes one line
// ending in "\r" and answers, for a given number of connections. Every
// wait ends after a few seconds, so a peer never outlives its test.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kvn_test {

class loopback_listener {
public:
    loopback_listener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;  // the system picks a free port
        socklen_t length = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(fd_, 4) != 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
    }
    ~loopback_listener() { close(); }
    loopback_listener(const loopback_listener&) = delete;
    loopback_listener& operator=(const loopback_listener&) = delete;

    int port() const { return port_; }  // 0 when no socket could be made
    int fd() const { return fd_; }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    // True when a connection attempt waits to be accepted.
    bool connection_pending(int wait_ms = 0) const {
        pollfd ready{fd_, POLLIN, 0};
        return ::poll(&ready, 1, wait_ms) > 0;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

class scripted_tcp_peer {
public:
    scripted_tcp_peer(std::string greeting, std::string answer, int connections = 1)
        : greeting_(std::move(greeting)), answer_(std::move(answer)) {
        thread_ = std::thread([this, connections] {
            for (int i = 0; i < connections && serve_one(); ++i) {
            }
        });
    }
    ~scripted_tcp_peer() { finish(); }
    scripted_tcp_peer(const scripted_tcp_peer&) = delete;
    scripted_tcp_peer& operator=(const scripted_tcp_peer&) = delete;

    int port() const { return listener_.port(); }
    // Waits for the script to end; returns the line of every connection.
    std::vector<std::string> finish() {
        if (thread_.joinable()) thread_.join();
        std::lock_guard guard(lock_);
        return received_;
    }

private:
    static constexpr int wait_ms = 5000;

    static bool readable(int fd) {
        pollfd ready{fd, POLLIN, 0};
        return ::poll(&ready, 1, wait_ms) > 0;
    }

    bool serve_one() {
        if (!readable(listener_.fd())) return false;
        const int peer = ::accept4(listener_.fd(), nullptr, nullptr, SOCK_CLOEXEC);
        if (peer < 0) return false;
        ::send(peer, greeting_.data(), greeting_.size(), MSG_NOSIGNAL);
        std::string line;
        char c;
        while (line.find('\r') == std::string::npos && readable(peer) && ::recv(peer, &c, 1, 0) == 1) line += c;
        ::send(peer, answer_.data(), answer_.size(), MSG_NOSIGNAL);
        ::close(peer);
        std::lock_guard guard(lock_);
        received_.push_back(line);
        return true;
    }

    loopback_listener listener_;
    std::string greeting_;
    std::string answer_;
    std::mutex lock_;
    std::vector<std::string> received_;
    std::thread thread_;
};

}  // namespace kvn_test
