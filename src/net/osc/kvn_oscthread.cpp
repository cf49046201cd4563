#include "net/osc/kvn_oscthread.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "foundation/report/kvn_caught_fault_report.h"
#include "foundation/report/kvn_crash_dumps.h"
#include "net/kvn_udp_receive_buffer.h"
#include "net/kvn_udp_socket.h"

namespace {

std::runtime_error oscthread_socket_error(const char* what) {
    return std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

}  // namespace

kvn_oscthread::kvn_oscthread(const IpEndpointName& endpoint, datagram_handler handler) : handler_(std::move(handler)) {
    try {
        socket_ = open_udp_socket();
        if (socket_ < 0) throw oscthread_socket_error("unable to create udp socket");
        // Bursts wait in the socket until the thread reads them.
        enlarge_udp_receive_buffer(socket_, wanted_receive_buffer);

        const std::uint32_t address =
            endpoint.address == IpEndpointName::ANY_ADDRESS ? INADDR_ANY : static_cast<std::uint32_t>(endpoint.address);
        const int port = endpoint.port == IpEndpointName::ANY_PORT ? 0 : static_cast<std::uint16_t>(endpoint.port);
        port_ = bind_udp_socket(socket_, address, port);
        if (port_ < 0) throw oscthread_socket_error("unable to bind udp socket");

        if (!wake_.open()) throw oscthread_socket_error("unable to create wake-up pipe");
        thread_ = std::thread([this] { Entry(); });
    } catch (...) {
        close_udp_socket(socket_);
        wake_.close();
        throw;
    }
}

kvn_oscthread::~kvn_oscthread() {
    wake_.wake();
    thread_.join();
    close_udp_socket(socket_);
}

int kvn_oscthread::receive_buffer_size() const { return udp_receive_buffer_size(socket_); }

void kvn_oscthread::Entry() {
    install_se_translator();
    const auto buffer = std::make_unique<char[]>(datagram_buffer_size);
    while (wake_.wait_for_datagrams(socket_)) receive_waiting_datagrams(buffer.get());
}

void kvn_oscthread::receive_waiting_datagrams(char* buffer) {
    // A bounded batch, then back to poll: under a flood that never drains
    // the socket, the wake-up pipe is still seen and teardown does not wait
    // for the peer to stop.
    constexpr int datagrams_per_wake = 256;
    for (int n = 0; n < datagrams_per_wake; ++n) {
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t got =
            ::recvfrom(socket_, buffer, datagram_buffer_size, 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (got < 0) return;  // drained (EAGAIN) or a passing error: back to waiting
        const IpEndpointName sender(ntohl(from.sin_addr.s_addr), ntohs(from.sin_port));
        try {
            handler_(buffer, static_cast<std::size_t>(got), sender);
        } catch (...) {
            // The datagram is lost; the loop goes on.
            static kvn_caught_fault_report report("kvn_oscthread: a datagram");
            report.report_current_exception();
        }
    }
}
