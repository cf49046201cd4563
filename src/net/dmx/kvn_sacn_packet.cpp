/*
 * Decodes an E1.31 datagram from the outer layer inwards: root, framing, then the DMP layer of a
 * data packet or the universe list of a discovery packet. The root vector chooses between data and
 * extended packets, and the framing vector tells synchronisation from discovery. The record is
 * passed by value through the readers, which fill it as they go; its type stays malformed until
 * the last check has passed. A failed check returns a fresh record that holds just the reason.
 */
#include "net/dmx/kvn_sacn_packet.h"

#include <cstring>
#include <string_view>

#include "foundation/text/kvn_number_text.h"

namespace {

constexpr std::uint8_t sacn_packet_identifier[12] = {'A', 'S', 'C', '-', 'E', '1', '.', '1', '7', 0, 0, 0};
constexpr std::uint32_t sacn_root_data = 0x00000004;
constexpr std::uint32_t sacn_root_extended = 0x00000008;
// Framing vectors mean different things under the two root vectors: 2 is a data packet under
// sacn_root_data but discovery under sacn_root_extended, so the root vector has to be tested
// first.
constexpr std::uint32_t sacn_framing_data = 0x00000002;
constexpr std::uint32_t sacn_extended_sync = 0x00000001;
constexpr std::uint32_t sacn_extended_discovery = 0x00000002;
constexpr std::uint32_t sacn_discovery_list = 0x00000001;
constexpr std::uint8_t sacn_dmp_set_property = 0x02;
constexpr std::uint8_t sacn_dmp_address_type = 0xA1;
constexpr std::size_t sacn_name_bytes = 64;
constexpr std::size_t sacn_most_universes_per_page = 512;

// Offsets of the layers: the root layer's flags and length at 16, the
// framing layer at 38, the DMP layer of data packets at 115 and the
// discovery layer at 112.
constexpr std::size_t sacn_root_at = 16;
constexpr std::size_t sacn_framing_at = 38;
constexpr std::size_t sacn_dmp_at = 115;
constexpr std::size_t sacn_discovery_at = 112;
// 115 - 38 = 77 bytes of framing header in a data packet, and 112 - 38 = 74 in a discovery packet.
constexpr std::size_t sacn_data_framing_bytes = sacn_dmp_at - sacn_framing_at;
constexpr std::size_t sacn_discovery_framing_bytes = sacn_discovery_at - sacn_framing_at;
// Flags and length 2, vector 1, address type 1, first address 2, increment 2 and property count 2.
// The properties themselves start at 125.
constexpr std::size_t sacn_dmp_header_bytes = 10;
// Flags and length 2, vector 4, page 1 and last page 1; the universe list starts at 120.
constexpr std::size_t sacn_discovery_header_bytes = 8;

// Numbers are big-endian on the wire: the bytes 0x02 0x01 read as 513.
std::uint16_t sacn_u16(const std::uint8_t* at) { return static_cast<std::uint16_t>((at[0] << 8) | at[1]); }

// Each byte is widened before its shift; as a plain int, a first byte of 0x80 or more would not
// fit after the shift by 24.
std::uint32_t sacn_u32(const std::uint8_t* at) {
    return (std::uint32_t{at[0]} << 24) | (std::uint32_t{at[1]} << 16) | (std::uint32_t{at[2]} << 8) | at[3];
}

// The length of the PDU at `at`, or 0 when its flags are not 0x7 or it does
// not fit between `at` and `end` or is shorter than `least`.
std::size_t sacn_pdu_length(const std::uint8_t* bytes, std::size_t at, std::size_t end, std::size_t least) {
    // The top four bits are the flags and the lower twelve the length, counted from this very
    // field. A data packet of 512 slots (638 bytes) has 0x726E at the root: flags 7, length 622,
    // and 16 + 622 = 638.
    const std::uint16_t word = sacn_u16(bytes + at);
    if ((word >> 12) != 0x7) return 0;
    const std::size_t length = word & 0x0FFF;
    // The length is at most 4095, so at + length cannot overflow. Callers pass a `least` of 6 or
    // more, so 0 is free to mean refusal.
    if (length < least || at + length > end) return 0;
    return length;
}

// The name field as printable UTF-8: up to the first NUL, control
// characters as '?', and every byte above 0x7F as '?' when the whole is not
// UTF-8.
std::string sacn_source_name(const std::uint8_t* field) {
    // The bound matters because a name may fill all 64 bytes and then has no NUL.
    std::size_t length = 0;
    while (length < sacn_name_bytes && field[length] != 0) ++length;
    std::string name(reinterpret_cast<const char*>(field), length);
    // The cast is needed where char is signed: without it the bytes of a UTF-8 letter would count
    // as negative, so below 0x20, and turn into '?'.
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    if (!kvn_number_text::is_valid_utf8(name))
        for (char& c : name)
            if (static_cast<unsigned char>(c) > 0x7F) c = '?';
    return name;
}

// Starts from a new record, so nothing already read from the refused datagram reaches the caller.
kvn_sacn_packet sacn_refused(std::string reason) {
    kvn_sacn_packet packet;
    packet.reason = std::move(reason);
    return packet;
}

// Shows the low byte as two digits: 221 gives "0xDD".
std::string sacn_hex(unsigned value) {
    static constexpr char digits[] = "0123456789ABCDEF";
    return std::string("0x") + digits[(value >> 4) & 0xF] + digits[value & 0xF];
}

kvn_sacn_packet sacn_read_data(const std::uint8_t* bytes, std::size_t framing_end, kvn_sacn_packet packet) {
    // The framing layer must reach byte 125, so that all fixed fields read below, up to the
    // property count at 123 and 124, lie inside it.
    if (framing_end < sacn_dmp_at + sacn_dmp_header_bytes) return sacn_refused("data packet too short");
    packet.priority = bytes[108];
    packet.sequence = bytes[111];
    packet.options = bytes[112];
    packet.universe = sacn_u16(bytes + 113);
    if (packet.priority > 200) return sacn_refused("priority " + std::to_string(packet.priority) + " above 200");
    if (packet.universe < 1 || packet.universe > kvn_sacn_packet::highest_universe)
        return sacn_refused("universe " + std::to_string(packet.universe) + " outside 1..63999");
    const std::size_t dmp_length = sacn_pdu_length(bytes, sacn_dmp_at, framing_end, sacn_dmp_header_bytes);
    if (dmp_length == 0) return sacn_refused("DMP layer length does not fit the framing layer");
    if (bytes[117] != sacn_dmp_set_property) return sacn_refused("DMP vector " + sacn_hex(bytes[117]));
    // The slots are copied as one run from slot 1 on, which holds just for addresses that start at
    // 0 and go up by 1.
    if (bytes[118] != sacn_dmp_address_type || sacn_u16(bytes + 119) != 0 || sacn_u16(bytes + 121) != 1)
        return sacn_refused("DMP addressing not 0xA1 from 0 by 1");
    // The count includes the start code: 513 means 512 slots, and 1 means a start code with no
    // slots, which is accepted.
    const std::size_t count = sacn_u16(bytes + 123);
    if (count < 1 || count > 513) return sacn_refused("property count " + std::to_string(count) + " outside 1..513");
    // A full universe needs 10 + 513 = 523 bytes of DMP layer. Passing this check also makes the
    // start code at 125 and the slots after it readable.
    if (sacn_dmp_header_bytes + count > dmp_length)
        return sacn_refused("property count " + std::to_string(count) + " past the DMP layer");
    packet.start_code = bytes[125];
    if (packet.start_code != kvn_sacn_packet::level_start_code &&
        packet.start_code != kvn_sacn_packet::priority_start_code)
        return sacn_refused("start code " + sacn_hex(packet.start_code) + " not handled");
    packet.slot_count = count - 1;
    // At most 512 bytes, the size of the array. Slots that were not sent keep the 0 they were
    // initialised with, so slot_count is needed to tell them from slots sent as 0.
    std::memcpy(packet.slots.data(), bytes + 126, packet.slot_count);
    packet.type = kvn_sacn_packet::kind::data;
    return packet;
}

kvn_sacn_packet sacn_read_discovery(const std::uint8_t* bytes, std::size_t framing_end, kvn_sacn_packet packet) {
    const std::size_t length = sacn_pdu_length(bytes, sacn_discovery_at, framing_end, sacn_discovery_header_bytes);
    if (length == 0) return sacn_refused("discovery layer length does not fit the framing layer");
    if (sacn_u32(bytes + 114) != sacn_discovery_list) return sacn_refused("discovery vector not a universe list");
    packet.page = bytes[118];
    packet.last_page = bytes[119];
    // Pages count from 0, so a list that fits one page has page 0 and last page 0.
    if (packet.page > packet.last_page) return sacn_refused("discovery page after the last page");
    const std::size_t list_bytes = length - sacn_discovery_header_bytes;
    // Two bytes per universe, so an odd size cannot be a list. An empty list passes and leaves
    // universes empty.
    if (list_bytes % 2 != 0 || list_bytes / 2 > sacn_most_universes_per_page)
        return sacn_refused("discovery universe list of " + std::to_string(list_bytes) + " bytes");
    const std::uint8_t* list = bytes + sacn_discovery_at + sacn_discovery_header_bytes;
    for (std::size_t i = 0; i < list_bytes / 2; ++i) packet.universes.push_back(sacn_u16(list + 2 * i));
    packet.type = kvn_sacn_packet::kind::discovery;
    return packet;
}

}  // namespace

kvn_sacn_packet kvn_sacn_packet::read(const std::uint8_t* bytes, std::size_t size) {
    // 38 + 6 = 44 bytes: up to and including the framing layer's length and vector, so the fixed
    // reads below need no check of their own.
    if (size < sacn_framing_at + 6) return sacn_refused("shorter than a root layer");
    if (sacn_u16(bytes) != 0x0010 || sacn_u16(bytes + 2) != 0x0000) return sacn_refused("wrong preamble");
    if (std::memcmp(bytes + 4, sacn_packet_identifier, sizeof sacn_packet_identifier) != 0)
        return sacn_refused("not an ACN packet");
    // The root header takes 22 bytes (flags and length 2, vector 4, CID 16) and the framing layer
    // at least 6 more. Bytes of the datagram after the root layer are ignored.
    const std::size_t root_length = sacn_pdu_length(bytes, sacn_root_at, size, 22 + 6);
    if (root_length == 0) return sacn_refused("root layer length does not fit the datagram");
    const std::size_t root_end = sacn_root_at + root_length;
    const std::uint32_t root_vector = sacn_u32(bytes + 18);
    if (root_vector != sacn_root_data && root_vector != sacn_root_extended)
        return sacn_refused("root vector " + std::to_string(root_vector));

    kvn_sacn_packet packet;
    std::memcpy(packet.cid.data(), bytes + 22, packet.cid.size());
    // Bounded by the end of the root layer, not of the datagram, so an inner layer cannot reach
    // past the one around it.
    const std::size_t framing_length = sacn_pdu_length(bytes, sacn_framing_at, root_end, 6);
    if (framing_length == 0) return sacn_refused("framing layer length does not fit the root layer");
    const std::size_t framing_end = sacn_framing_at + framing_length;
    const std::uint32_t framing_vector = sacn_u32(bytes + 40);
    if (root_vector == sacn_root_data) {
        if (framing_vector != sacn_framing_data)
            return sacn_refused("framing vector " + std::to_string(framing_vector));
        if (framing_length < sacn_data_framing_bytes) return sacn_refused("data packet too short");
        packet.name = sacn_source_name(bytes + 44);
        return sacn_read_data(bytes, framing_end, std::move(packet));
    }
    // Just the CID is filled in for a synchronisation packet; its other fields are not read.
    if (framing_vector == sacn_extended_sync) {
        packet.type = kind::sync;
        return packet;
    }
    if (framing_vector != sacn_extended_discovery)
        return sacn_refused("extended framing vector " + std::to_string(framing_vector));
    if (framing_length < sacn_discovery_framing_bytes) return sacn_refused("discovery packet too short");
    packet.name = sacn_source_name(bytes + 44);
    return sacn_read_discovery(bytes, framing_end, std::move(packet));
}

// The universe number fills the last two bytes: 64214 is 0xFAD6, which gives 239.255.250.214.
std::uint32_t sacn_multicast_group(std::uint16_t universe) { return (239u << 24) | (255u << 16) | universe; }
