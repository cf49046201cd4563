// kvn_udp_socket: the UDP sockets the receive threads read (the OSC thread,
// the Art-Net node, the sACN input): made non-blocking and closed on exec,
// bound to an address and port, closed once.
//
// Threads: any, on a socket the caller owns.
#pragma once
#include <cstdint>

// A new UDP socket; -1 with errno set when the system refused.
int open_udp_socket();

// Binds the socket to address and port (host byte order; port 0 lets the
// system choose). Answers the port it is bound to, or -1 with errno set
// when the system refused.
int bind_udp_socket(int socket, std::uint32_t address, int port);

// Closes the socket when it is open and marks it closed (-1).
void close_udp_socket(int& socket);
