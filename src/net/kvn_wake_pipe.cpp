/*
 * Makes a blocking poll() on a socket stoppable: wake() writes one byte that wait_for_datagrams()
 * sees but does not read, so later waits end as well.
 */
#include "net/kvn_wake_pipe.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

kvn_wake_pipe::~kvn_wake_pipe() { close(); }

bool kvn_wake_pipe::open() {
    close();
    int ends[2];
    if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) return false;
    read_ = ends[0];
    write_ = ends[1];
    return true;
}

void kvn_wake_pipe::close() {
    if (read_ >= 0) ::close(read_);
    if (write_ >= 0) ::close(write_);
    read_ = -1;
    write_ = -1;
}

void kvn_wake_pipe::wake() {
    if (write_ < 0) return;
    const char byte = 1;
    while (::write(write_, &byte, 1) < 0 && errno == EINTR) {
    }
}

bool kvn_wake_pipe::wait_for_datagrams(int socket) const {
    pollfd waits[2] = {{socket, POLLIN, 0}, {read_, POLLIN, 0}};
    for (;;) {
        if (::poll(waits, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // The pipe is tested before the socket, so a stop wins even while datagrams keep arriving.
        if (waits[1].revents != 0) return false;
        if (waits[0].revents != 0) return true;
    }
}
