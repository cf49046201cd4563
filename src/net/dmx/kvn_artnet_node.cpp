/*
 * Joins a machine to an Art-Net network over two UDP sockets, one that receives and answers polls
 * and one that sends levels to the directed broadcast. The constructor sets up addresses, sockets
 * and the wake-up pipe and starts the thread last. On that thread a datagram passes from
 * receive_waiting_datagrams to take_datagram, which filters by address, parses it and passes it to
 * take_dmx or answer_poll. The two threads share settings and addresses that are fixed before the
 * thread starts, and counters that are atomic. The destructor wakes and joins the thread before
 * closing the sockets it uses.
 */
#include "net/dmx/kvn_artnet_node.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

#include "foundation/report/kvn_caught_fault_report.h"
#include "foundation/report/kvn_crash_dumps.h"
#include "net/dmx/kvn_artnet_packet.h"
#include "net/dmx/kvn_dmx_universe_sink.h"
#include "net/kvn_udp_receive_buffer.h"
#include "net/kvn_udp_socket.h"

namespace {

// A UDP datagram over IPv4 carries at most 65507 bytes, so one always fits whole.
constexpr std::size_t artnet_datagram_buffer_size = 65536;
constexpr int artnet_universe_record_size = 516;
constexpr int artnet_most_ports = 4;

kvn_artnet_open_error artnet_port_error(const std::string& what) {
    // Copied before anything else, since the calls that build the text may change errno.
    const int error_number = errno;
    return {kvn_artnet_open_error::stage::port, error_number, what + ": " + std::strerror(error_number)};
}

// Takes address and port in host order, as the rest of the class keeps them, and converts both to
// network order.
sockaddr_in artnet_socket_address(std::uint32_t address, int port) {
    sockaddr_in made{};
    made.sin_family = AF_INET;
    made.sin_addr.s_addr = htonl(address);
    made.sin_port = htons(static_cast<std::uint16_t>(port));
    return made;
}

// Most significant byte first: 0x02000002 becomes 2, 0, 0, 2.
std::array<std::uint8_t, 4> artnet_address_bytes(std::uint32_t address) {
    return {static_cast<std::uint8_t>(address >> 24), static_cast<std::uint8_t>(address >> 16),
            static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address)};
}

}  // namespace

kvn_artnet_node::kvn_artnet_node(const kvn_artnet_settings& settings, kvn_dmx_universe_sink& sink,
                                 std::function<std::int64_t()> now_ms)
    : settings_(settings), sink_(sink), drop_log_("IO031", "Art-Net", std::move(now_ms)) {
    // Read once: interfaces_ is not refreshed, so the local-sender test keeps using the addresses
    // found at construction.
    const std::vector<kvn_ipv4_interface> interfaces = ipv4_interfaces();
    const std::optional<std::uint32_t> address = parse_ipv4_address(settings.network_interface);
    const std::optional<std::uint32_t> broadcast =
        address ? ipv4_directed_broadcast(*address, interfaces) : std::nullopt;
    if (!broadcast)
        throw kvn_artnet_open_error(kvn_artnet_open_error::stage::interface, EADDRNOTAVAIL,
                                    "no network interface has the address " + settings.network_interface);
    address_ = *address;
    broadcast_ = *broadcast;
    interfaces_ = interfaces;
    // A count of 0 or less gives a node without ports, which still answers polls and sends; a
    // count above 4 is cut to 4. With subnet 1, first universe 1 and count 3 the port addresses
    // are 17, 18 and 19.
    const int ports = std::clamp(settings.universe_count, 0, artnet_most_ports);
    for (int i = 0; i < ports; ++i)
        port_addresses_.push_back(
            static_cast<std::uint16_t>((((settings.subnet & 0xFF) << 4) + settings.first_universe + i) & 0x7FFF));

    try {
        receive_socket_ = open_udp_socket();
        if (receive_socket_ < 0) throw artnet_port_error("unable to create udp socket");
        // SO_REUSEADDR has to be set before the bind to have an effect on it. IP_PKTINFO makes
        // recvmsg report the address each datagram was sent to, which a socket bound to every
        // address cannot tell otherwise.
        const int on = 1;
        ::setsockopt(receive_socket_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        ::setsockopt(receive_socket_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
        ::setsockopt(receive_socket_, IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
        // Bursts of several universes wait in the socket until the thread reads them.
        enlarge_udp_receive_buffer(receive_socket_, wanted_receive_buffer);
        if (bind_udp_socket(receive_socket_, INADDR_ANY, artnet_udp_port) < 0)
            throw artnet_port_error("unable to bind udp port 6454");

        send_socket_ = open_udp_socket();
        if (send_socket_ < 0) throw artnet_port_error("unable to create udp socket");
        ::setsockopt(send_socket_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
        // Port 0 lets the system choose. The chosen port is kept because take_datagram recognises
        // the node's own broadcasts by it.
        send_port_ = bind_udp_socket(send_socket_, address_, 0);
        if (send_port_ < 0) throw artnet_port_error("unable to bind the sending socket");

        if (!wake_.open()) throw artnet_port_error("unable to create wake-up pipe");
        // The last step that can fail: the thread uses the sockets and the pipe at once, and a
        // throw after a successful start would destroy a joinable std::thread, which ends the
        // program.
        thread_ = std::thread([this] { Entry(); });
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so what was opened
        // is closed here.
        close_udp_socket(receive_socket_);
        close_udp_socket(send_socket_);
        wake_.close();
        throw;
    }
}

int kvn_artnet_node::receive_buffer_size() const { return udp_receive_buffer_size(receive_socket_); }

kvn_artnet_node::~kvn_artnet_node() {
    // The order matters: the wake-up ends the wait in Entry, the join makes sure no sink call is
    // still running, and only then may the sockets close.
    wake_.wake();
    thread_.join();
    close_udp_socket(receive_socket_);
    close_udp_socket(send_socket_);
}

std::uint16_t kvn_artnet_node::port_address(int port) const {
    // A port out of range gives 0, which is also a valid port address; compare with port_count()
    // to tell them apart.
    return port >= 0 && port < port_count() ? port_addresses_[static_cast<std::size_t>(port)] : 0;
}

// levels must point to artnet_max_channels readable bytes, since that many are copied whatever
// number of channels is in use.
bool kvn_artnet_node::send_dmx(std::uint16_t port_address, const std::uint8_t* levels) {
    // Sequence 0 tells receivers not to reorder: it runs 1..255.
    sequence_ = static_cast<std::uint8_t>(sequence_ == 255 ? 1 : sequence_ + 1);
    return send_to(send_socket_, artnet_build_dmx(port_address, sequence_, levels, artnet_max_channels), broadcast_,
                   artnet_udp_port);
}

bool kvn_artnet_node::send_to(int socket, const std::vector<std::uint8_t>& packet, std::uint32_t address, int port) {
    const sockaddr_in to = artnet_socket_address(address, port);
    // A datagram goes out whole or not at all, so any other result, -1 included, counts as
    // failure.
    return ::sendto(socket, packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) ==
           static_cast<ssize_t>(packet.size());
}

void kvn_artnet_node::Entry() {
    install_se_translator();
    // One buffer serves every datagram, so the parsed levels that point into it hold only until
    // the next recvmsg.
    const auto buffer = std::make_unique<std::uint8_t[]>(artnet_datagram_buffer_size);
    while (wake_.wait_for_datagrams(receive_socket_)) receive_waiting_datagrams(buffer.get());
}

void kvn_artnet_node::receive_waiting_datagrams(std::uint8_t* buffer) {
    // A bounded batch, then back to poll, so that the wake-up pipe is seen
    // under a flood.
    constexpr int datagrams_per_wake = 256;
    for (int n = 0; n < datagrams_per_wake; ++n) {
        sockaddr_in from{};
        // Aligned for cmsghdr because the CMSG macros read headers straight from this array.
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))];
        iovec vector{buffer, artnet_datagram_buffer_size};
        msghdr message{};
        message.msg_name = &from;
        message.msg_namelen = sizeof from;
        message.msg_iov = &vector;
        message.msg_iovlen = 1;
        message.msg_control = control;
        // recvmsg overwrites the name and control lengths, so the whole message is set up anew on
        // each turn.
        message.msg_controllen = sizeof control;
        const ssize_t got = ::recvmsg(receive_socket_, &message, 0);
        if (got < 0) return;  // drained (EAGAIN) or a passing error: back to waiting
        // Stays 0 if no IP_PKTINFO message arrives; take_datagram then finds no matching
        // destination and ignores the datagram.
        std::uint32_t destination = 0;
        for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
            if (header->cmsg_level == IPPROTO_IP && header->cmsg_type == IP_PKTINFO) {
                in_pktinfo info;
                std::memcpy(&info, CMSG_DATA(header), sizeof info);
                destination = ntohl(info.ipi_addr.s_addr);
            }
        }
        // An exception leaving the thread function would end the program. Caught here, a fault in
        // the parser or the sink costs one datagram and the loop goes on.
        try {
            take_datagram(buffer, static_cast<std::size_t>(got), ntohl(from.sin_addr.s_addr), ntohs(from.sin_port),
                          destination);
        } catch (...) {
            static kvn_caught_fault_report report("kvn_artnet_node: a datagram");
            report.report_current_exception();
        }
    }
}

void kvn_artnet_node::take_datagram(const std::uint8_t* data, std::size_t size, std::uint32_t sender, int sender_port,
                                    std::uint32_t destination) {
    // The filters run before parsing, so bad datagrams meant for other hosts count as ignored and
    // do not fill the malformed report.
    const bool to_node = destination == address_ || destination == broadcast_;
    // Both address and port are compared: another program on this machine shares the address but
    // not the sending port, and is left to receive_local.
    const bool own = sender == address_ && sender_port == send_port_;
    if (!to_node || own || (!settings_.receive_local && is_local_ipv4(sender, interfaces_))) {
        ++ignored_;
        return;
    }
    const artnet_read_result packet = artnet_read_packet(data, size);
    switch (packet.kind) {
        case artnet_packet_kind::malformed:
            ++malformed_;
            drop_log_.report(sender, sender_port, packet.reason);
            return;
        case artnet_packet_kind::other: ++ignored_; return;
        case artnet_packet_kind::poll: answer_poll(sender, sender_port); return;
        case artnet_packet_kind::dmx: take_dmx(packet.levels, packet.length, packet.port_address); return;
    }
}

void kvn_artnet_node::take_dmx(const std::uint8_t* levels, int length, std::uint16_t address) {
    // Counts every well-formed ArtDmx that passed the filters, also one for a port address this
    // node does not have.
    ++dmx_received_;
    for (int port = 0; port < port_count(); ++port) {
        if (port_addresses_[static_cast<std::size_t>(port)] != address) continue;
        // Zeroed for each packet: with 3 channels received, bytes 3 to 515 are 0, not levels from
        // an earlier packet. The record lives on the stack, so the sink's pointer is good only
        // during the call.
        std::array<std::uint8_t, artnet_universe_record_size> record{};
        std::memcpy(record.data(), levels, static_cast<std::size_t>(std::min(length, artnet_max_channels)));
        sink_.on_dmx_universe(port, record.data());
    }
}

void kvn_artnet_node::answer_poll(std::uint32_t poller, int poller_port) {
    artnet_node_identity node;
    node.address = artnet_address_bytes(address_);
    node.short_name = settings_.short_name;
    node.long_name = settings_.long_name;
    // Shows the replies sent before this one, kept to four digits: after 10003 replies it reads
    // [3].
    node.report = "#0001 [" + std::to_string(polls_answered_.load() % 10000) + "] KVN Art-Net node ready";
    node.port_addresses = port_addresses_;
    // Sent from the receive socket, so that the reply comes from the Art-Net port; a failed send
    // is not counted.
    if (send_to(receive_socket_, artnet_build_poll_reply(node), poller, poller_port)) ++polls_answered_;
}
