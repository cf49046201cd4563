// kvn_udp_receive_buffer: the receive buffer of a UDP socket, enlarged so
// that bursts of datagrams wait in the socket until its receive thread
// reads them. Shared by the OSC receive thread and the DMX inputs.
//
// Threads: any, on a socket the caller owns.
#pragma once

// Asks for wanted bytes: past the system's limit where the process may
// (SO_RCVBUFFORCE), else up to that limit (net.core.rmem_max). Returns the
// size granted, as udp_receive_buffer_size reports it.
int enlarge_udp_receive_buffer(int socket, int wanted);

// The socket's receive buffer in bytes as the system reports it (the
// kernel counts its bookkeeping in, so twice the size asked for).
int udp_receive_buffer_size(int socket);
