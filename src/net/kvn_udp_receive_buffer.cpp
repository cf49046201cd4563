/*
 * Sets and reads a UDP socket's receive buffer; SO_RCVBUFFORCE needs a privilege, so the plain
 * SO_RCVBUF request follows when it fails.
 */
#include "net/kvn_udp_receive_buffer.h"

#include <sys/socket.h>

int enlarge_udp_receive_buffer(int socket, int wanted) {
    if (::setsockopt(socket, SOL_SOCKET, SO_RCVBUFFORCE, &wanted, sizeof wanted) != 0 ||
        udp_receive_buffer_size(socket) < wanted)
        ::setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &wanted, sizeof wanted);
    return udp_receive_buffer_size(socket);
}

int udp_receive_buffer_size(int socket) {
    int size = 0;
    socklen_t length = sizeof size;
    // 0 stands for a size that could not be read.
    if (::getsockopt(socket, SOL_SOCKET, SO_RCVBUF, &size, &length) != 0) return 0;
    return size;
}
