/*
 * Opens, binds and closes non-blocking UDP sockets, leaving the descriptor with the caller.
 */
#include "net/kvn_udp_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

int open_udp_socket() { return ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0); }

int bind_udp_socket(int socket, std::uint32_t address, int port) {
    sockaddr_in bound{};
    bound.sin_family = AF_INET;
    bound.sin_addr.s_addr = htonl(address);
    bound.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&bound), sizeof bound) != 0) return -1;
    // With port 0 the system picks one, so the answer comes from the socket, not from the
    // argument.
    socklen_t length = sizeof bound;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&bound), &length) != 0) return -1;
    return ntohs(bound.sin_port);
}

void close_udp_socket(int& socket) {
    if (socket >= 0) ::close(socket);
    // Marked closed so that a second call does not close a number since reused.
    socket = -1;
}
