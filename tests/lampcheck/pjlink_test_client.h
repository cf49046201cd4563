// A TCP client on 127.0.0.1 for the emulator's tests: every wait ends after
// its timeout, so a silent server fails the test instead of hanging it.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>

namespace lampcheck_test {

// A port that was free a moment ago on 127.0.0.1.
inline int free_tcp_port()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
}

class pjlink_test_client {
public:
    explicit pjlink_test_client(int port)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        const int no_delay = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &no_delay, sizeof no_delay);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~pjlink_test_client() { ::close(fd_); }
    pjlink_test_client(const pjlink_test_client&) = delete;
    pjlink_test_client& operator=(const pjlink_test_client&) = delete;

    bool connected() const { return connected_; }

    void send(const std::string& bytes)
    {
        if (::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size()))
            throw std::runtime_error("test client: send failed");
    }

    // Reads until the text ends in CR LF, the peer closes, or the timeout.
    std::string read_line(std::chrono::milliseconds timeout = std::chrono::milliseconds(3000))
    {
        std::string text;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!(text.size() >= 2 && text.ends_with("\r\n"))) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd ready{fd_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0)
                break;
            char c = 0;
            const ssize_t got = ::recv(fd_, &c, 1, 0);
            if (got <= 0) {
                closed_ = true;
                break;
            }
            text.push_back(c);
        }
        return text;
    }

    std::string ask(const std::string& request)
    {
        send(request);
        return read_line();
    }

    // True when the peer closed the connection within the timeout.
    bool closed_by_peer(std::chrono::milliseconds timeout = std::chrono::milliseconds(3000))
    {
        read_line(timeout);
        return closed_;
    }

private:
    int fd_ = -1;
    bool connected_ = false;
    bool closed_ = false;
};

}  // namespace lampcheck_test
