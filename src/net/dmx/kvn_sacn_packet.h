// kvn_sacn_packet: reads one E1.31 datagram into a record: a DMX data
// packet (levels or per-slot priorities of one universe), a universe
// discovery page, or a synchronisation packet (which KVN does not use).
// Every length is checked against the layer around it and the datagram; a
// datagram that fails a check reads as `malformed` with the reason, and
// nothing of it is used.
//
// Threads: any (no state).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct kvn_sacn_packet {
    enum class kind { malformed, data, discovery, sync };

    static constexpr std::uint16_t port = 5568;
    static constexpr std::uint16_t discovery_universe = 64214;
    static constexpr std::uint16_t highest_universe = 63999;
    static constexpr std::uint8_t level_start_code = 0x00;
    static constexpr std::uint8_t priority_start_code = 0xDD;
    static constexpr std::uint8_t option_preview = 0x80;
    static constexpr std::uint8_t option_terminated = 0x40;

    kind type = kind::malformed;
    std::string reason;  // why a malformed datagram was refused

    std::array<std::uint8_t, 16> cid{};
    std::string name;  // the source's name, printable UTF-8

    // kind::data
    std::uint8_t priority = 0;
    std::uint8_t sequence = 0;
    std::uint8_t options = 0;
    std::uint16_t universe = 0;
    std::uint8_t start_code = 0;
    std::size_t slot_count = 0;  // slots after the start code, 0..512
    std::array<std::uint8_t, 512> slots{};

    // kind::discovery
    std::uint8_t page = 0;
    std::uint8_t last_page = 0;
    std::vector<std::uint16_t> universes;

    static kvn_sacn_packet read(const std::uint8_t* bytes, std::size_t size);

    bool preview() const { return (options & option_preview) != 0; }
    bool terminated() const { return (options & option_terminated) != 0; }
};

// The multicast group of an sACN universe: 239.255.hi.lo, host byte order.
std::uint32_t sacn_multicast_group(std::uint16_t universe);
