/*
 * Receives sACN datagrams over UDP on a thread of its own and passes them to a kvn_sacn_receiver.
 * Opening closes what was open, binds the socket, joins the multicast groups, makes the receiver
 * and starts the thread last, since the thread uses all of these without a lock. The thread sleeps
 * in poll() until a datagram, a deadline of the receiver or the wake-up pipe ends the wait.
 * Closing wakes and joins the thread before the descriptors and the receiver go away.
 */
#include "net/dmx/kvn_sacn_input.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <set>

#include "foundation/config/kvn_config.h"
#include "foundation/report/kvn_crash_dumps.h"
#include "foundation/report/kvn_report.h"
#include "net/kvn_udp_receive_buffer.h"
#include "net/kvn_udp_socket.h"

namespace {

// Above the largest payload an IPv4 UDP datagram can carry (65507 bytes), so recvfrom cuts nothing
// off.
constexpr std::size_t sacn_datagram_buffer_size = 65536;
// 4 << 20 is 4194304 bytes, 4 MiB.
constexpr int sacn_wanted_receive_buffer = 4 << 20;
constexpr int sacn_longest_wait_ms = 1000;
// A bounded batch per wake, so that under a flood the wake-up pipe is still seen.
constexpr int sacn_datagrams_per_wake = 256;

std::string sacn_address_text(std::uint32_t host_order) {
    in_addr address{htonl(host_order)};
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

// The IPv4 addresses of the interfaces that are up and take multicast.
std::vector<in_addr> sacn_multicast_interfaces() {
    // When the interfaces cannot be listed the result is empty: no group is joined, yet opening
    // goes on and datagrams sent straight to this host can still arrive.
    std::vector<in_addr> found;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return found;
    for (const ifaddrs* i = list; i; i = i->ifa_next) {
        // ifa_addr is null for an interface without an address, so it is tested before the family
        // is read.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
        if ((i->ifa_flags & IFF_UP) == 0 || (i->ifa_flags & IFF_MULTICAST) == 0) continue;
        found.push_back(reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr);
    }
    ::freeifaddrs(list);
    return found;
}

}  // namespace

// An empty now_ms is passed on as it is; the receiver then puts its own steady clock in its place.
kvn_sacn_input::kvn_sacn_input(kvn_dmx_universe_sink& sink, kvn_config& config, std::uint16_t port,
                               std::function<std::int64_t()> now_ms)
    : sink_(sink), config_(config), port_(port), now_ms_(std::move(now_ms)) {}

kvn_sacn_input::~kvn_sacn_input() { close(); }

bool kvn_sacn_input::open() {
    return open(config_.get(kvn_settings::io_dmx_sacn_sacn_open),
                config_.get(kvn_settings::io_dmx_sacn_sacn_universe_mapping));
}

bool kvn_sacn_input::open(bool wanted, const std::vector<int>& mapping_list) {
    try {
        // Closing first lets open() be called again at any time with new settings; with wanted
        // false the call amounts to a close.
        close();
        if (!wanted) return true;
        std::string why;
        const bool opened = open_socket(why);
        KVN_INFO("sACN open:" + (opened ? std::string("OK") : why));
        // Read even when the socket failed, so that the log names each universe that will not be
        // received.
        const std::vector<kvn_sacn_mapping> mappings = read_mappings(mapping_list);
        if (!opened) {
            for (const kvn_sacn_mapping& m : mappings)
                KVN_INFO("sACN receive error:universe " + std::to_string(m.universe) + ": sACN is not open");
            return false;
        }
        for (const kvn_sacn_mapping& m : mappings)
            KVN_INFO("sACN receive: listen on universe (KVN)/(sACN)" + std::to_string(m.universe_index + 1) + "/" +
                     std::to_string(m.universe));
        join_groups(mappings);
        // The receiver has to exist before the thread starts, because run() uses receiver_ from
        // its first turn without testing it.
        receiver_ = std::make_unique<kvn_sacn_receiver>(sink_, mappings, now_ms_);
        thread_ = std::thread([this] { run(); });
        return true;
    } catch (const std::exception& e) {
        KVN_ERROR(std::string("IO020: Severe error when opening sACN: ") + e.what());
        // No thread is running here, as starting it is the last step that can throw, so the
        // descriptors can be closed without a join and is_open() stays false.
        close_descriptors();
        return true;
    }
}

void kvn_sacn_input::close() {
    try {
        // The thread polls and reads the descriptors and calls the receiver, so it must have ended
        // before either is released. Closing a descriptor under a waiting poll() would not
        // reliably wake it, and its number could be reused by another file.
        if (thread_.joinable()) {
            wake_.wake();
            thread_.join();
        }
        close_descriptors();
        receiver_.reset();
    } catch (const std::exception& e) {
        KVN_ERROR(std::string("IO023: Severe error when closing sACN: ") + e.what());
    }
}

std::vector<kvn_sacn_mapping> kvn_sacn_input::read_mappings(const std::vector<int>& mapping_list) {
    std::vector<kvn_sacn_mapping> mappings;
    // The test on i + 1 leaves out a last single entry: {1, 1, 7, 3, 9} gives universe 1 to index
    // 0 and universe 7 to index 2, and the 9 is ignored.
    for (std::size_t i = 0; i + 1 < mapping_list.size(); i += 2) {
        const int universe = mapping_list[i];
        if (universe < 1 || universe > kvn_sacn_packet::highest_universe) {
            KVN_INFO("sACN receive error:universe " + std::to_string(universe) + " is outside 1..63999");
            continue;
        }
        mappings.push_back({static_cast<std::uint16_t>(universe), mapping_list[i + 1] - 1});
    }
    return mappings;
}

std::uint64_t kvn_sacn_input::malformed_count() const { return receiver_ ? receiver_->malformed_count() : 0; }

std::uint64_t kvn_sacn_input::handed_count() const { return receiver_ ? receiver_->handed_count() : 0; }

bool kvn_sacn_input::open_socket(std::string& why) {
    // The text of errno is taken before close_descriptors(), whose system calls may overwrite it.
    const auto failed = [&](const char* what) {
        why = std::string(what) + ": " + std::strerror(errno);
        close_descriptors();
        return false;
    };
    socket_ = open_udp_socket();
    if (socket_ < 0) return failed("cannot make a UDP socket");
    const int on = 1;
    // Must be set before the bind: it lets other programs on this host that also set it listen on
    // the same port.
    if (::setsockopt(socket_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0)
        return failed("cannot share the UDP port");
    // Bursts of several universes wait in the socket until the thread reads them.
    enlarge_udp_receive_buffer(socket_, sacn_wanted_receive_buffer);
    if (bind_udp_socket(socket_, INADDR_ANY, port_) < 0)
        return failed(("cannot bind UDP port " + std::to_string(port_)).c_str());
    if (!wake_.open()) return failed("cannot make the wake-up pipe");
    return true;
}

void kvn_sacn_input::join_groups(const std::vector<kvn_sacn_mapping>& mappings) {
    // A set, because two pairs may name the same universe and joining a group twice on one
    // interface of a socket fails. The discovery universe is in it even when the mapping list is
    // empty.
    std::set<std::uint16_t> universes{kvn_sacn_packet::discovery_universe};
    for (const kvn_sacn_mapping& m : mappings) universes.insert(m.universe);
    for (const in_addr& interface : sacn_multicast_interfaces()) {
        for (const std::uint16_t universe : universes) {
            ip_mreq request{};
            // The group is computed in host order and the kernel wants network order; universe 1
            // becomes 239.255.0.1.
            request.imr_multiaddr.s_addr = htonl(sacn_multicast_group(universe));
            request.imr_interface = interface;
            // A failed join is logged and the loop goes on, so one bad interface does not cost the
            // others their groups.
            if (::setsockopt(socket_, IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof request) == 0) continue;
            KVN_INFO("sACN: cannot join " + sacn_address_text(sacn_multicast_group(universe)) + " on " +
                     sacn_address_text(ntohl(interface.s_addr)) + ": " + std::strerror(errno));
            if (errno == ENOBUFS) return;  // the system's limit of groups per socket
        }
    }
}

void kvn_sacn_input::run() {
    install_se_translator();
    const auto buffer = std::make_unique<std::uint8_t[]>(sacn_datagram_buffer_size);
    // Filled once for the whole run: both descriptors stay the same until close() has joined this
    // thread.
    pollfd waits[2] = {{socket_, POLLIN, 0}, {wake_.read_end(), POLLIN, 0}};
    for (;;) {
        // The receiver shortens the wait to its next deadline, so a lost source is noticed on time
        // even when no datagram arrives.
        const int ready = ::poll(waits, 2, receiver_->wait_ms(sacn_longest_wait_ms));
        if (ready < 0 && errno != EINTR) {
            KVN_INFO(std::string("sACN: the receive thread stops: ") + std::strerror(errno));
            return;
        }
        // Looked at before the socket, so a request to stop wins over waiting datagrams. The ready
        // > 0 test matters because revents is not meaningful after a failed poll().
        if (ready > 0 && waits[1].revents != 0) return;
        try {
            if (ready > 0 && waits[0].revents != 0) receive_waiting_datagrams(buffer.get());
            // Runs after a time-out, a batch of datagrams and an interrupted wait alike, so steady
            // traffic cannot hold back due work.
            receiver_->on_time();
        } catch (const std::exception& e) {
            // One turn failed (memory running out); the thread goes on with the next.
            KVN_INFO(std::string("sACN: receiving failed: ") + e.what());
        }
    }
}

void kvn_sacn_input::receive_waiting_datagrams(std::uint8_t* buffer) {
    // Relies on the socket not blocking: once the queue is empty, recvfrom has to return an error
    // rather than wait, or the pipe and the deadlines would go unseen.
    for (int n = 0; n < sacn_datagrams_per_wake; ++n) {
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t got =
            ::recvfrom(socket_, buffer, sacn_datagram_buffer_size, 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (got < 0) return;  // drained (EAGAIN) or a passing error: back to waiting
        // An empty datagram (got == 0) is passed on too and is counted there as malformed. Address
        // and port are turned to host order, as the receiver expects.
        receiver_->on_datagram(buffer, static_cast<std::size_t>(got), ntohl(from.sin_addr.s_addr),
                               ntohs(from.sin_port));
    }
}

// Also runs when nothing is open, for instance from close() on an object that was never opened,
// where socket_ is still -1.
void kvn_sacn_input::close_descriptors() {
    close_udp_socket(socket_);
    wake_.close();
}
