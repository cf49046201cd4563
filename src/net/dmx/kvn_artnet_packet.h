// kvn_artnet_packet: the Art-Net datagrams KVN reads and writes, as bytes in
// and records out. Reading checks every length against the datagram: a
// packet that would read past its end, or whose DMX length lies outside
// 1..512, comes back as malformed with the reason; nothing is read beyond
// size. Opcodes KVN does not answer come back as other.
//
// Threads: any (pure functions).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr std::uint16_t artnet_udp_port = 6454;
inline constexpr std::uint16_t artnet_op_poll = 0x2000;
inline constexpr std::uint16_t artnet_op_poll_reply = 0x2100;
inline constexpr std::uint16_t artnet_op_dmx = 0x5000;
// The protocol revision KVN speaks and the lowest it reads.
inline constexpr std::uint16_t artnet_protocol_version = 14;
inline constexpr std::size_t artnet_dmx_header_size = 18;
inline constexpr std::size_t artnet_poll_reply_size = 239;
inline constexpr int artnet_max_channels = 512;

enum class artnet_packet_kind { dmx, poll, other, malformed };

struct artnet_read_result {
    artnet_packet_kind kind = artnet_packet_kind::malformed;
    // Why a malformed packet was dropped.
    std::string reason;
    std::uint16_t opcode = 0;
    // ArtDmx: the 15-bit port address (net, sub-net and universe), the
    // levels (pointing into the datagram) and their count.
    std::uint16_t port_address = 0;
    std::uint8_t sequence = 0;
    const std::uint8_t* levels = nullptr;
    int length = 0;
};

artnet_read_result artnet_read_packet(const std::uint8_t* data, std::size_t size);

// An ArtDmx datagram for port_address with length levels (1..512).
std::vector<std::uint8_t> artnet_build_dmx(std::uint16_t port_address, std::uint8_t sequence,
                                           const std::uint8_t* levels, int length);

// What an ArtPollReply tells a controller about the node.
struct artnet_node_identity {
    std::array<std::uint8_t, 4> address{};  // the node's IPv4 address, network order
    std::string short_name;                 // cut to 17 characters
    std::string long_name;                  // cut to 63 characters
    std::string report;                     // cut to 63 characters
    // The port addresses of the node's DMX outputs (at most 4 count).
    std::vector<std::uint16_t> port_addresses;
};

std::vector<std::uint8_t> artnet_build_poll_reply(const artnet_node_identity& node);
