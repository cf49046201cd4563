// A UDP socket on 127.0.0.1 that waits up to two seconds per datagram: the
// peer that receives what the synchronisation sends.
#pragma once
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <string>

// Binds to port 0, so the system picks a free port, and reads the choice back for port(). A test
// stores that port in the configuration before anything is sent, then calls receive() once per
// expected datagram. The object owns its socket and closes it on destruction, which is why it
// cannot be copied.
class kvn_loopback_peer {
public:
    kvn_loopback_peer() {
        fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        timeval wait{2, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    }
    ~kvn_loopback_peer() { ::close(fd_); }
    kvn_loopback_peer(const kvn_loopback_peer&) = delete;
    kvn_loopback_peer& operator=(const kvn_loopback_peer&) = delete;

    int port() const { return port_; }
    std::string receive() {
        char buffer[8192];
        const ssize_t size = ::recv(fd_, buffer, sizeof buffer, 0);
        // An empty string stands for a timeout, an error or an empty datagram; a datagram longer
        // than the buffer is cut to 8192 bytes.
        return size > 0 ? std::string(buffer, static_cast<std::size_t>(size)) : std::string();
    }

private:
    int fd_ = -1;
    int port_ = 0;
};
