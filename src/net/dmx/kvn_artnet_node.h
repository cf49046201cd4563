// kvn_artnet_node: KVN's Art-Net node. The constructor finds the network
// interface that owns the configured address, binds UDP port 6454 on every
// address (SO_REUSEADDR, so other Art-Net programs on this machine can share
// it) and starts the receive thread, which waits in poll() on the socket and
// a wake-up pipe.
//
// Taken in: datagrams addressed to the interface's address or to its
// directed broadcast. The node's own datagrams are dropped, and with
// receive_local off every datagram from an address of this machine. An
// ArtDmx whose port address is one of the node's ports goes to the sink as
// that port's universe record (channels past the packet's length are 0); an
// ArtPoll is answered with an ArtPollReply to the poller. Malformed
// datagrams are dropped, counted and reported (kvn_packet_drop_log, IO031).
//
// Sent: ArtDmx to the directed broadcast of the interface, from a socket of
// its own (never 255.255.255.255).
//
// Threads: construct, send and destroy on one thread (the GUI thread); the
// sink is called on the receive thread. The counters may be read anywhere.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "net/kvn_ipv4_interfaces.h"
#include "net/kvn_packet_drop_log.h"
#include "net/kvn_wake_pipe.h"

class kvn_dmx_universe_sink;

struct kvn_artnet_settings {
    std::string network_interface = "2.0.0.2";
    bool receive_local = true;
    std::string short_name;
    std::string long_name;
    int subnet = 0;
    int first_universe = 1;
    int universe_count = 1;
};

// Why a node could not be made: no interface with the address (stage
// interface) or the port could not be bound (stage port).
class kvn_artnet_open_error : public std::runtime_error {
public:
    enum class stage { interface, port };
    kvn_artnet_open_error(stage where, int error_number, const std::string& text)
        : std::runtime_error(text), where_(where), error_number_(error_number) {}
    stage where() const { return where_; }
    int error_number() const { return error_number_; }

private:
    stage where_;
    int error_number_;
};

class kvn_artnet_node {
public:
    static constexpr int wanted_receive_buffer = 4 << 20;

    // Throws kvn_artnet_open_error.
    kvn_artnet_node(const kvn_artnet_settings& settings, kvn_dmx_universe_sink& sink,
                    std::function<std::int64_t()> now_ms = {});
    ~kvn_artnet_node();
    kvn_artnet_node(const kvn_artnet_node&) = delete;
    kvn_artnet_node& operator=(const kvn_artnet_node&) = delete;

    // Sends 512 levels to the port address as one ArtDmx. False when the
    // datagram could not be sent.
    bool send_dmx(std::uint16_t port_address, const std::uint8_t* levels);

    // The port address of port i: the sub-net above the universe,
    // (subnet << 4) + first universe + i, in 15 bits.
    std::uint16_t port_address(int port) const;
    int port_count() const { return static_cast<int>(port_addresses_.size()); }
    // The directed broadcast the node sends to, host order.
    std::uint32_t broadcast_address() const { return broadcast_; }

    // The receive socket's buffer in bytes as the system granted it.
    int receive_buffer_size() const;

    std::uint64_t dmx_received() const { return dmx_received_.load(); }
    std::uint64_t malformed_dropped() const { return malformed_.load(); }
    // Datagrams not taken: other opcodes, other destinations, own and local.
    std::uint64_t ignored() const { return ignored_.load(); }
    std::uint64_t polls_answered() const { return polls_answered_.load(); }

private:
    void Entry();
    void receive_waiting_datagrams(std::uint8_t* buffer);
    void take_datagram(const std::uint8_t* data, std::size_t size, std::uint32_t sender, int sender_port,
                       std::uint32_t destination);
    void take_dmx(const std::uint8_t* levels, int length, std::uint16_t address);
    void answer_poll(std::uint32_t poller, int poller_port);
    bool send_to(int socket, const std::vector<std::uint8_t>& packet, std::uint32_t address, int port);

    kvn_artnet_settings settings_;
    kvn_dmx_universe_sink& sink_;
    kvn_packet_drop_log drop_log_;
    std::uint32_t address_ = 0;
    std::uint32_t broadcast_ = 0;
    std::vector<kvn_ipv4_interface> interfaces_;
    std::vector<std::uint16_t> port_addresses_;
    int receive_socket_ = -1;
    int send_socket_ = -1;
    int send_port_ = 0;
    kvn_wake_pipe wake_;
    std::uint8_t sequence_ = 0;
    std::atomic<std::uint64_t> dmx_received_{0};
    std::atomic<std::uint64_t> malformed_{0};
    std::atomic<std::uint64_t> ignored_{0};
    std::atomic<std::uint64_t> polls_answered_{0};
    std::thread thread_;
};
