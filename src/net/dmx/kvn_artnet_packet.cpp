/*
 * Translates between Art-Net datagrams and plain values, without sockets or state. Reading goes
 * from the id and opcode to the version and then, for ArtDmx, to artnet_read_dmx; each step checks
 * the size before it touches the bytes. Building fills a zeroed wire struct and copies it into a
 * byte vector, so fields that are not set go out as 0. The structs mirror the wire byte for byte,
 * and the static_asserts stop the build if a changed field shifts the layout.
 */
#include "net/dmx/kvn_artnet_packet.h"

#include <algorithm>
#include <cstring>

namespace {

// The terminating zero is part of the id and is compared and sent with it.
constexpr char artnet_id[8] = {'A', 'r', 't', '-', 'N', 'e', 't', '\0'};

// The wire forms. Multi-byte fields are byte pairs: the opcode and the port
// are little-endian, every other field big-endian (artnet_put_le/_be).
#pragma pack(push, 1)
struct artnet_header_wire {
    char id[8];
    std::uint8_t opcode_lo;
    std::uint8_t opcode_hi;
    std::uint8_t version_hi;
    std::uint8_t version_lo;
};
static_assert(sizeof(artnet_header_wire) == 12);

// 12 header bytes and 6 more make 18; the levels follow directly after.
struct artnet_dmx_wire {
    artnet_header_wire header;
    std::uint8_t sequence;
    std::uint8_t physical;
    std::uint8_t sub_uni;
    std::uint8_t net;
    std::uint8_t length_hi;
    std::uint8_t length_lo;
};
static_assert(sizeof(artnet_dmx_wire) == artnet_dmx_header_size);

// Repeats id and opcode instead of using artnet_header_wire, because here the address follows the
// opcode and there is no protocol version.
struct artnet_poll_reply_wire {
    char id[8];
    std::uint8_t opcode_lo;
    std::uint8_t opcode_hi;
    std::uint8_t address[4];
    std::uint8_t port_lo;
    std::uint8_t port_hi;
    std::uint8_t version_info_hi;
    std::uint8_t version_info_lo;
    std::uint8_t net_switch;
    std::uint8_t sub_switch;
    std::uint8_t oem_hi;
    std::uint8_t oem_lo;
    std::uint8_t ubea_version;
    std::uint8_t status1;
    std::uint8_t esta_lo;
    std::uint8_t esta_hi;
    char short_name[18];
    char long_name[64];
    char node_report[64];
    std::uint8_t num_ports_hi;
    std::uint8_t num_ports_lo;
    std::uint8_t port_types[4];
    std::uint8_t good_input[4];
    std::uint8_t good_output[4];
    std::uint8_t sw_in[4];
    std::uint8_t sw_out[4];
    std::uint8_t sw_video;
    std::uint8_t sw_macro;
    std::uint8_t sw_remote;
    std::uint8_t spare[3];
    std::uint8_t style;
    std::uint8_t mac[6];
    std::uint8_t bind_address[4];
    std::uint8_t bind_index;
    std::uint8_t status2;
    std::uint8_t filler[26];
};
static_assert(sizeof(artnet_poll_reply_wire) == artnet_poll_reply_size);
#pragma pack(pop)

// 6454 is 0x1936, so lo becomes 0x36 and hi 0x19.
void artnet_put_le(std::uint16_t value, std::uint8_t& lo, std::uint8_t& hi) {
    lo = static_cast<std::uint8_t>(value & 0xFF);
    hi = static_cast<std::uint8_t>(value >> 8);
}

// Takes the high byte first, the reverse of artnet_put_le; swapping the arguments would compile
// and send the bytes the wrong way round.
void artnet_put_be(std::uint16_t value, std::uint8_t& hi, std::uint8_t& lo) { artnet_put_le(value, lo, hi); }

std::uint16_t artnet_pair(std::uint8_t hi, std::uint8_t lo) { return static_cast<std::uint16_t>((hi << 8) | lo); }

// Text is cut to one byte less than the field, so a zero always ends it: short_name holds at most
// 17 characters. Clearing first keeps the unused rest at 0.
void artnet_put_text(char* field, std::size_t field_size, const std::string& text) {
    std::memset(field, 0, field_size);
    std::memcpy(field, text.data(), std::min(text.size(), field_size - 1));
}

// Sets only the reason, so the default kind of a result has to remain malformed.
artnet_read_result artnet_malformed(std::string reason) {
    artnet_read_result result;
    result.reason = std::move(reason);
    return result;
}

artnet_header_wire artnet_header(std::uint16_t opcode) {
    artnet_header_wire header{};
    std::memcpy(header.id, artnet_id, sizeof artnet_id);
    artnet_put_le(opcode, header.opcode_lo, header.opcode_hi);
    artnet_put_be(artnet_protocol_version, header.version_hi, header.version_lo);
    return header;
}

artnet_read_result artnet_read_dmx(const std::uint8_t* data, std::size_t size) {
    if (size < artnet_dmx_header_size) return artnet_malformed("ArtDmx shorter than its header");
    artnet_dmx_wire wire;
    std::memcpy(&wire, data, sizeof wire);
    // Claimed by the sender, so it is checked twice: against 1..512 and then against the bytes
    // that really arrived. A length of 512 needs a datagram of at least 530 bytes; bytes beyond
    // the claimed length are ignored.
    const int length = artnet_pair(wire.length_hi, wire.length_lo);
    if (length < 1 || length > artnet_max_channels)
        return artnet_malformed("ArtDmx length " + std::to_string(length) + " outside 1..512");
    if (artnet_dmx_header_size + static_cast<std::size_t>(length) > size)
        return artnet_malformed("ArtDmx length " + std::to_string(length) + " past the datagram");
    artnet_read_result result;
    result.kind = artnet_packet_kind::dmx;
    result.opcode = artnet_op_dmx;
    // Net gives the upper 7 bits and sub_uni the lower 8: net 1 and sub_uni 0x23 give 0x0123. The
    // top bit of net is masked off.
    result.port_address = static_cast<std::uint16_t>(((wire.net & 0x7F) << 8) | wire.sub_uni);
    result.sequence = wire.sequence;
    // Points into the caller's datagram, not to a copy, so the result must be used before that
    // buffer is filled again.
    result.levels = data + artnet_dmx_header_size;
    result.length = length;
    return result;
}

}  // namespace

artnet_read_result artnet_read_packet(const std::uint8_t* data, std::size_t size) {
    // 10 bytes cover the id and the opcode, all that is needed to sort out other packets; the full
    // 12 are demanded further down.
    if (size < 10) return artnet_malformed("shorter than the Art-Net header");
    if (std::memcmp(data, artnet_id, sizeof artnet_id) != 0) return artnet_malformed("no Art-Net id");
    // The opcode's low byte comes first: bytes 0x00, 0x50 read as 0x5000.
    const std::uint16_t opcode = artnet_pair(data[9], data[8]);
    // Has to come before the version check: an ArtPollReply, for one, carries its address where
    // other packets have the version, so the check would misjudge it.
    if (opcode != artnet_op_dmx && opcode != artnet_op_poll) {
        artnet_read_result other;
        other.kind = artnet_packet_kind::other;
        other.opcode = opcode;
        return other;
    }
    if (size < sizeof(artnet_header_wire)) return artnet_malformed("shorter than the Art-Net header");
    const std::uint16_t version = artnet_pair(data[10], data[11]);
    // Higher versions are accepted; only lower ones are refused.
    if (version < artnet_protocol_version)
        return artnet_malformed("protocol version " + std::to_string(version) + " below 14");
    if (opcode == artnet_op_dmx) return artnet_read_dmx(data, size);
    // ArtPoll: the header is enough (its flags and priority, which follow
    // since revision 14, are not looked at).
    artnet_read_result poll;
    poll.kind = artnet_packet_kind::poll;
    poll.opcode = artnet_op_poll;
    return poll;
}

std::vector<std::uint8_t> artnet_build_dmx(std::uint16_t port_address, std::uint8_t sequence,
                                           const std::uint8_t* levels, int length) {
    // A length of 0 or less becomes 1, so levels must hold at least one byte even then. A full
    // packet of 512 channels is 530 bytes.
    length = std::clamp(length, 1, artnet_max_channels);
    artnet_dmx_wire wire{};
    wire.header = artnet_header(artnet_op_dmx);
    wire.sequence = sequence;
    // The reverse of the split in artnet_read_dmx: 0x0123 goes out as sub_uni 0x23 and net 1; bit
    // 15 is dropped.
    wire.sub_uni = static_cast<std::uint8_t>(port_address & 0xFF);
    wire.net = static_cast<std::uint8_t>((port_address >> 8) & 0x7F);
    artnet_put_be(static_cast<std::uint16_t>(length), wire.length_hi, wire.length_lo);
    std::vector<std::uint8_t> packet(sizeof wire + static_cast<std::size_t>(length));
    std::memcpy(packet.data(), &wire, sizeof wire);
    std::memcpy(packet.data() + sizeof wire, levels, static_cast<std::size_t>(length));
    return packet;
}

std::vector<std::uint8_t> artnet_build_poll_reply(const artnet_node_identity& node) {
    artnet_poll_reply_wire wire{};
    std::memcpy(wire.id, artnet_id, sizeof artnet_id);
    artnet_put_le(artnet_op_poll_reply, wire.opcode_lo, wire.opcode_hi);
    std::memcpy(wire.address, node.address.data(), 4);
    artnet_put_le(artnet_udp_port, wire.port_lo, wire.port_hi);
    // The per-port arrays have four entries, so further port addresses are left out of the reply.
    const std::size_t ports = std::min<std::size_t>(node.port_addresses.size(), 4);
    const std::uint16_t first = ports > 0 ? node.port_addresses[0] : 0;
    // A port address is sent in three parts: 0x0123 gives net_switch 1, sub_switch 2 and, in the
    // loop below, sw_out 3. Without ports, net and sub-net are 0.
    wire.net_switch = static_cast<std::uint8_t>((first >> 8) & 0x7F);
    wire.sub_switch = static_cast<std::uint8_t>((first >> 4) & 0x0F);
    artnet_put_be(0x00FF, wire.oem_hi, wire.oem_lo);  // no OEM code of its own
    artnet_put_text(wire.short_name, sizeof wire.short_name, node.short_name);
    artnet_put_text(wire.long_name, sizeof wire.long_name, node.long_name);
    artnet_put_text(wire.node_report, sizeof wire.node_report, node.report);
    artnet_put_be(static_cast<std::uint16_t>(ports), wire.num_ports_hi, wire.num_ports_lo);
    for (std::size_t i = 0; i < ports; ++i) {
        wire.port_types[i] = 0x80;  // output from Art-Net, DMX512
        wire.sw_out[i] = static_cast<std::uint8_t>(node.port_addresses[i] & 0x0F);
    }
    // The same address as in the address field above: the node answers as a single device.
    std::memcpy(wire.bind_address, node.address.data(), 4);
    wire.status2 = 0x08;  // speaks 15-bit port addresses
    std::vector<std::uint8_t> packet(sizeof wire);
    std::memcpy(packet.data(), &wire, sizeof wire);
    return packet;
}
