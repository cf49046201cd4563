/*
 * Runs TCP operations on a non-blocking socket and makes them blocking but bounded by waiting in
 * wait_for. connect leaves an open descriptor in fd_ only on success; read_some and write_all work
 * on it until close sets it back to -1, and give up at once without one.
 */
#include "net/kvn_tcp_client.h"

#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>

namespace {

// The first IPv4 address of host, in network order; false when none.
bool resolve_ipv4(const std::string& host, int port, sockaddr_in& address) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
    std::unique_ptr<addrinfo, void (*)(addrinfo*)> owner(found, ::freeaddrinfo);
    // Copied before owner frees the list; the cast holds because the hints admit only AF_INET
    // results.
    address = *reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return true;
}

}  // namespace

kvn_tcp_client::~kvn_tcp_client() { close(); }

bool kvn_tcp_client::connect(const std::string& host, int port) {
    close();
    sockaddr_in address{};
    if (host.empty() || port < 1 || port > 65535 || !resolve_ipv4(host, port, address)) return false;

    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return false;
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return true;

    int error = errno;
    if (error == EINPROGRESS && wait_for(POLLOUT)) {
        socklen_t length = sizeof error;
        // A refused connection makes the socket ready too, so SO_ERROR tells success from failure.
        if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
        if (error == 0) return true;
    }
    close();
    return false;
}

std::size_t kvn_tcp_client::read_some(void* buffer, std::size_t capacity) {
    if (fd_ < 0 || capacity == 0 || !wait_for(POLLIN)) return 0;
    for (;;) {
        const ssize_t n = ::recv(fd_, buffer, capacity, 0);
        if (n > 0) return static_cast<std::size_t>(n);
        if (n < 0 && errno == EINTR) continue;
        return 0;
    }
}

bool kvn_tcp_client::write_all(const void* data, std::size_t count) {
    if (fd_ < 0) return false;
    const auto* bytes = static_cast<const char*>(data);
    std::size_t sent = 0;
    while (sent < count) {
        // MSG_NOSIGNAL makes a connection closed by the peer an EPIPE error here instead of a
        // SIGPIPE, which by default ends the process.
        const ssize_t n = ::send(fd_, bytes + sent, count - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // The send buffer is full: wait for room and go on from sent. Each such wait has the whole
        // time-out, so a slow peer can stretch the call well beyond it.
        if (n < 0 && errno == EAGAIN && wait_for(POLLOUT)) continue;
        return false;
    }
    return true;
}

void kvn_tcp_client::close() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
}

// Waits until the socket is ready for events (or reports an error or
// hang-up, which the following call then meets), at most the time-out.
bool kvn_tcp_client::wait_for(short events) {
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + timeout_;
    for (;;) {
        // The deadline is fixed once, so signals do not lengthen the wait: interrupted after 2000
        // of 5000 ms, poll gets about 3000 next.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
        if (left.count() < 0) return false;
        pollfd ready{fd_, events, 0};
        const int n = ::poll(&ready, 1, static_cast<int>(std::min<std::int64_t>(left.count(), 3600000)));
        if (n > 0) return true;
        if (n == 0 || errno != EINTR) return false;
    }
}
