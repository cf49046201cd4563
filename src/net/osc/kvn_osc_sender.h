// kvn_osc_sender: the OSC object's way out. One UDP socket per destination
// (address and port), made on first use and kept until the sender goes;
// destination texts (dotted addresses or host names) are resolved once per
// distinct text, not per send. A text that resolves to nothing sends
// nothing and is reported once, as is address 0. Broadcasts leave from
// the /osc/receiving/ address when one is set, so that machines on one
// host's loopback addresses tell each other apart.
//
// Threads: any; one lock serialises the cache, the resolutions and the
// sends.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <utility>

#include <ip/UdpSocket.h>

class kvn_config;

class kvn_osc_sender {
public:
    // The store (the /osc/ destinations) outlives the sender.
    explicit kvn_osc_sender(kvn_config& config);
    ~kvn_osc_sender();
    kvn_osc_sender(const kvn_osc_sender&) = delete;
    kvn_osc_sender& operator=(const kvn_osc_sender&) = delete;

    // Sends one datagram to address (IPv4, host order) and port. Nothing
    // while the program shuts down or for address 0. A socket error is
    // reported as "kvn_osc::sendCore failed: <text>"; the next send to the
    // destination tries a new socket.
    // from: the local address the datagram leaves from, 0 for the system's
    // choice.
    void sendCore(const char* data, std::size_t size, int port, std::uint32_t address, std::uint32_t from = 0);
    // Resolves host (once per distinct text) and sends.
    void send_to_host(const std::string& host, int port, const char* data, std::size_t size, std::uint32_t from = 0);
    // The destinations of the /osc/ settings, read at every send.
    void send(const char* data, std::size_t size);
    // Nothing unless /osc/ sendingreply is on.
    void send_reply(const char* data, std::size_t size);
    void send_broadcast(const char* data, std::size_t size);

    // The address of a dotted text or host name, 0 when it resolves to none.
    std::uint32_t resolve(const std::string& host);
    // Only a dotted address; 0 for anything else (no name lookup).
    static std::uint32_t numeric_address(const std::string& text);

    std::size_t socket_count() const;

    // The packets built for this sender: the capacity and the calling
    // thread's buffer (kvn_osc_packet_buffers.h).
    std::size_t packet_capacity() const;
    char* thread_packet_buffer() const;

private:
    void report_unreachable_once(const std::string& destination);

    kvn_config& config_;
    mutable std::mutex lock_;
    // By destination address, port and local address.
    std::map<std::tuple<std::uint32_t, int, std::uint32_t>, std::unique_ptr<UdpSocket>> sockets_;
    std::map<std::string, std::uint32_t> resolved_;
    std::set<std::string> reported_;
};
