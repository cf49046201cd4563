/*
 * Sends OSC packets over UDP to destinations read from the settings at each call, so a changed
 * setting applies from the next packet. Each kind of send picks its host and port, the host
 * becomes an address through a cache, and the core send reuses one connected socket per address,
 * port and source. One mutex guards the cache, the sockets and the set of reported destinations;
 * it is released during name lookup.
 */
#include "net/osc/kvn_osc_sender.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <exception>
#include <stdexcept>

#include "foundation/config/kvn_config.h"
#include "foundation/report/kvn_caught_fault_report.h"
#include "foundation/report/kvn_report.h"
#include "foundation/system/kvn_shell_state.h"
#include "net/osc/kvn_osc_packet_buffers.h"

kvn_osc_sender::kvn_osc_sender(kvn_config& config) : config_(config) {}
kvn_osc_sender::~kvn_osc_sender() = default;

std::uint32_t kvn_osc_sender::numeric_address(const std::string& text) {
    in_addr parsed{};
    if (::inet_pton(AF_INET, text.c_str(), &parsed) != 1) return 0;
    return ntohl(parsed.s_addr);
}

std::uint32_t kvn_osc_sender::resolve(const std::string& host) {
    {
        std::lock_guard guard(lock_);
        // A stored 0 counts as known too, so a failed lookup is remembered like a good one.
        if (const auto known = resolved_.find(host); known != resolved_.end()) return known->second;
    }
    std::uint32_t address = numeric_address(host);
    // The lookup can block, so it runs unlocked. Two threads may then resolve the same host at
    // once, and the later store wins.
    if (address == 0 && !host.empty()) {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_DGRAM;
        addrinfo* found = nullptr;
        if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) == 0 && found) {
            // The hints ask for IPv4 only, which is what makes this cast valid; the first result
            // is taken.
            address = ntohl(reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
            ::freeaddrinfo(found);
        }
    }
    std::lock_guard guard(lock_);
    resolved_[host] = address;
    return address;
}

void kvn_osc_sender::report_unreachable_once(const std::string& destination) {
    {
        std::lock_guard guard(lock_);
        // The insert tells in one step whether the name was new, so threads failing together still
        // log it once.
        if (!reported_.insert(destination).second) return;
    }
    KVN_ERROR("kvn_osc::sendCore failed: could not resolve " + destination + ", nothing is sent there");
}

// Sends on the socket kept for this address, port and source, making it on first use. Send errors
// are logged or reported instead of thrown, and the socket concerned is dropped, so the next
// packet starts with a new one.
void kvn_osc_sender::sendCore(const char* data, std::size_t size, int port, std::uint32_t address, std::uint32_t from) {
    if (kvn_shell::is_shutting_down()) return;
    if (address == 0) {
        report_unreachable_once("address 0");
        return;
    }
    std::string failure;
    {
        std::lock_guard guard(lock_);
        const auto key = std::make_tuple(address, port, from);
        try {
            auto found = sockets_.find(key);
            if (found == sockets_.end()) {
                auto socket = std::make_unique<UdpSocket>();
                // Binding has to come before connecting, or the system would already have picked
                // the source address. With from 0 that choice is left to the system.
                if (from != 0) socket->Bind(IpEndpointName(from, IpEndpointName::ANY_PORT));
                socket->Connect(IpEndpointName(address, port));
                // Stored only once bound and connected; if either step throws, the local pointer
                // frees the socket and the erase below finds nothing.
                found = sockets_.emplace(key, std::move(socket)).first;
            }
            found->second->Send(data, size);
        } catch (const std::runtime_error& error) {
            sockets_.erase(key);
            failure = error.what();
        } catch (...) {
            sockets_.erase(key);
            static kvn_caught_fault_report report("kvn_osc_sender: sending");
            report.report_current_exception();
        }
    }
    // Logged after the lock is released, so other senders do not wait for the log.
    if (!failure.empty()) KVN_ERROR("kvn_osc::sendCore failed: " + failure);
}

void kvn_osc_sender::send_to_host(const std::string& host, int port, const char* data, std::size_t size,
                                  std::uint32_t from) {
    const std::uint32_t address = resolve(host);
    if (address == 0) {
        report_unreachable_once(host);
        return;
    }
    sendCore(data, size, port, address, from);
}

namespace {

// A destination as the settings name it now.
struct osc_destination {
    std::string host;
    int port = 0;
};

osc_destination osc_destination_of(kvn_config& config, const kvn_string_setting& host, const kvn_int_setting& port) {
    return {config.get(host), config.get(port)};
}

}  // namespace

void kvn_osc_sender::send(const char* data, std::size_t size) {
    osc_destination to;
    to = osc_destination_of(config_, kvn_settings::osc_sending_address, kvn_settings::osc_sending_port);
    send_to_host(to.host, to.port, data, size);
}

void kvn_osc_sender::send_reply(const char* data, std::size_t size) {
    osc_destination to;
    if (!config_.get(kvn_settings::osc_sendingreply)) return;
    to = osc_destination_of(config_, kvn_settings::osc_sendingreply_address, kvn_settings::osc_sendingreply_port);
    send_to_host(to.host, to.port, data, size);
}

void kvn_osc_sender::send_broadcast(const char* data, std::size_t size) {
    osc_destination to;
    std::uint32_t from = 0;
    // The destination port is this machine's own receiving port, so the peers must listen on the
    // same number.
    to = osc_destination_of(config_, kvn_settings::osc_broadcast_address, kvn_settings::osc_receiving_port);
    const int receiving = config_.get(kvn_settings::osc_receiving_address);
    if (receiving != -1) from = static_cast<std::uint32_t>(receiving);
    send_to_host(to.host, to.port, data, size, from);
}

std::size_t kvn_osc_sender::socket_count() const {
    std::lock_guard guard(lock_);
    return sockets_.size();
}

std::size_t kvn_osc_sender::packet_capacity() const { return osc_packet_capacity(config_); }

char* kvn_osc_sender::thread_packet_buffer() const { return osc_thread_packet_buffer(config_); }
