/*
 * Receives UDP datagrams on a thread of its own and hands them to the handler with their sender.
 * The constructor binds the socket, opens the wake-up pipe and only then starts Entry, which uses
 * both; Entry sleeps in poll and lets receive_waiting_datagrams empty the socket. The handler
 * therefore runs on the receive thread, and the destructor ends that thread through the pipe.
 */
#include "net/kvn_oscthread.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "foundation/report/kvn_caught_fault_report.h"
#include "foundation/report/kvn_crash_dumps.h"
#include "net/kvn_udp_receive_buffer.h"

namespace {

std::runtime_error oscthread_socket_error(const char* what) {
    return std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

void oscthread_close(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

}  // namespace

kvn_oscthread::kvn_oscthread(const IpEndpointName& endpoint, datagram_handler handler) : handler_(std::move(handler)) {
    try {
        // Non-blocking, because the batch loop reads until recvfrom fails with EAGAIN; a blocking
        // socket would hold the thread there, away from the wake-up pipe.
        socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (socket_ < 0) throw oscthread_socket_error("unable to create udp socket");
        // Bursts wait in the socket until the thread reads them.
        enlarge_udp_receive_buffer(socket_, wanted_receive_buffer);

        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = endpoint.address == IpEndpointName::ANY_ADDRESS
                                      ? htonl(INADDR_ANY)
                                      : htonl(static_cast<std::uint32_t>(endpoint.address));
        address.sin_port =
            htons(endpoint.port == IpEndpointName::ANY_PORT ? 0 : static_cast<std::uint16_t>(endpoint.port));
        if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            throw oscthread_socket_error("unable to bind udp socket");
        // Port 0 lets the system choose, so the port in use is read back from the socket.
        socklen_t length = sizeof address;
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);

        if (!wake_.open()) throw oscthread_socket_error("unable to create wake-up pipe");
        thread_ = std::thread([this] { Entry(); });
    } catch (...) {
        // No destructor runs for an object whose constructor threw, so what was opened is released
        // here.
        oscthread_close(socket_);
        wake_.close();
        throw;
    }
}

kvn_oscthread::~kvn_oscthread() {
    // The join comes before the close: the thread must be out of poll and recvfrom before the
    // descriptor number can be given to another file.
    wake_.wake();
    thread_.join();
    oscthread_close(socket_);
}

int kvn_oscthread::receive_buffer_size() const { return udp_receive_buffer_size(socket_); }

void kvn_oscthread::Entry() {
    install_se_translator();
    const auto buffer = std::make_unique<char[]>(datagram_buffer_size);
    pollfd waits[2] = {{socket_, POLLIN, 0}, {wake_.read_end(), POLLIN, 0}};
    for (;;) {
        if (::poll(waits, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Checked before the socket, so teardown wins over datagrams still waiting.
        if (waits[1].revents != 0) return;
        if (waits[0].revents != 0) receive_waiting_datagrams(buffer.get());
    }
}

void kvn_oscthread::receive_waiting_datagrams(char* buffer) {
    // A bounded batch, then back to poll: under a flood that never drains
    // the socket, the wake-up pipe is still seen and teardown does not wait
    // for the peer to stop.
    constexpr int datagrams_per_wake = 256;
    // 1000 waiting datagrams take four rounds: three of 256 and one of 232.
    for (int n = 0; n < datagrams_per_wake; ++n) {
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t got =
            ::recvfrom(socket_, buffer, datagram_buffer_size, 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (got < 0) return;  // drained (EAGAIN) or a passing error: back to waiting
        const IpEndpointName sender(ntohl(from.sin_addr.s_addr), ntohs(from.sin_port));
        try {
            // got may be 0: an empty datagram is valid in UDP and reaches the handler too.
            handler_(buffer, static_cast<std::size_t>(got), sender);
        } catch (...) {
            // The datagram is lost; the loop goes on.
            static kvn_caught_fault_report report("kvn_oscthread: a datagram");
            report.report_current_exception();
        }
    }
}
