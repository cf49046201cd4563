// The Art-Net datagrams as bytes: literal packets read, broken ones
// refused with nothing read past their end, and the packets KVN writes.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "net/dmx/kvn_artnet_packet.h"

namespace {

// length is what the header claims, high byte first, and data_bytes is what really follows the
// 18-byte header. Keeping them apart lets a test claim more than it carries. The sequence number
// is 7, and the levels count up from 1.
std::vector<std::uint8_t> artdmx_bytes(std::uint8_t sub_uni, std::uint8_t net, int length, int data_bytes) {
    std::vector<std::uint8_t> bytes = {'A',
                                       'r',
                                       't',
                                       '-',
                                       'N',
                                       'e',
                                       't',
                                       0,
                                       0x00,
                                       0x50,
                                       0,
                                       14,
                                       7,
                                       0,
                                       sub_uni,
                                       net,
                                       static_cast<std::uint8_t>(length >> 8),
                                       static_cast<std::uint8_t>(length)};
    for (int i = 0; i < data_bytes; ++i) bytes.push_back(static_cast<std::uint8_t>(i + 1));
    return bytes;
}

TEST(ArtnetPacket, ReadsADmxPacket) {
    // The net byte is the high part of the port address and sub_uni the low part: 0x01 and 0x25
    // give 0x125.
    const std::vector<std::uint8_t> bytes = artdmx_bytes(0x25, 0x01, 4, 4);
    const artnet_read_result read = artnet_read_packet(bytes.data(), bytes.size());
    ASSERT_EQ(read.kind, artnet_packet_kind::dmx) << read.reason;
    EXPECT_EQ(read.port_address, 0x125);
    EXPECT_EQ(read.sequence, 7);
    ASSERT_EQ(read.length, 4);
    // The result points into the caller's buffer, 18 bytes in, and holds no copy, so the buffer
    // must outlive it.
    EXPECT_EQ(read.levels, bytes.data() + 18);
}

TEST(ArtnetPacket, ReadsAPollAndLeavesOtherOpcodes) {
    const std::vector<std::uint8_t> poll = {'A', 'r', 't', '-', 'N', 'e', 't', 0, 0x00, 0x20, 0, 14, 0, 0};
    EXPECT_EQ(artnet_read_packet(poll.data(), poll.size()).kind, artnet_packet_kind::poll);
    EXPECT_EQ(artnet_read_packet(poll.data(), 12).kind, artnet_packet_kind::poll) << "revisions before 14 end at 12";
    std::vector<std::uint8_t> sync = poll;
    // With the low byte left at 0 the opcode becomes 0x5200. A valid header with an opcode the
    // reader does not handle is reported as other, not as malformed, and keeps its opcode.
    sync[9] = 0x52;
    const artnet_read_result other = artnet_read_packet(sync.data(), sync.size());
    EXPECT_EQ(other.kind, artnet_packet_kind::other);
    EXPECT_EQ(other.opcode, 0x5200);
}

TEST(ArtnetPacket, RefusesBrokenPackets) {
    struct broken {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    };
    std::vector<std::uint8_t> wrong_id = artdmx_bytes(0, 0, 2, 2);
    wrong_id[3] = '_';
    std::vector<std::uint8_t> old_version = artdmx_bytes(0, 0, 2, 2);
    old_version[11] = 13;
    // A complete header without levels is 18 bytes; removing one leaves 17, so the cut falls
    // inside the header itself.
    std::vector<std::uint8_t> header_cut = artdmx_bytes(0, 0, 2, 0);
    header_cut.pop_back();
    // 12 bytes are the shortest poll accepted; without the last one the version field is
    // incomplete.
    std::vector<std::uint8_t> short_poll = {'A', 'r', 't', '-', 'N', 'e', 't', 0, 0x00, 0x20, 0, 14};
    short_poll.pop_back();
    // Each case breaks one thing where it can, so that the reason names the check that refused it.
    // The packet with length 513 carries all 513 bytes, for example, and so fails on the range and
    // not on running past the datagram.
    const std::vector<broken> cases = {
        {"short_header", {'A', 'r', 't', '-', 'N'}, "shorter than the Art-Net header"},
        {"no_version", {'A', 'r', 't', '-', 'N', 'e', 't', 0, 0x00, 0x50, 0}, "shorter than the Art-Net header"},
        {"wrong_id", wrong_id, "no Art-Net id"},
        {"version_13", old_version, "protocol version 13 below 14"},
        {"dmx_header_cut", header_cut, "ArtDmx shorter than its header"},
        {"length_0", artdmx_bytes(0, 0, 0, 0), "ArtDmx length 0 outside 1..512"},
        {"length_513", artdmx_bytes(0, 0, 513, 513), "ArtDmx length 513 outside 1..512"},
        {"past_the_datagram", artdmx_bytes(0, 0, 512, 100), "ArtDmx length 512 past the datagram"},
        {"junk", std::vector<std::uint8_t>(65507, 0xA5), "no Art-Net id"},
        {"short_poll", short_poll, "shorter than the Art-Net header"},
    };
    for (const broken& c : cases) {
        const artnet_read_result read = artnet_read_packet(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(read.kind, artnet_packet_kind::malformed) << c.name;
        EXPECT_EQ(read.reason, c.reason) << c.name;
    }
}

// Seeded mutations of a good packet, each read from a buffer of exactly its
// size (ASan sees any read past it): a packet read as DMX never points past
// its end.
TEST(ArtnetPacket, MutatedPacketsNeverReadPastTheirEnd) {
    // The fixed seed gives the same 3000 packets on each run, so a failing one can be produced
    // again.
    std::mt19937 random(69);
    const std::vector<std::uint8_t> good = artdmx_bytes(1, 0, 512, 512);
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::uint8_t> bytes = good;
        // Any size from 0 to the full 530 bytes, so cuts fall inside the header as well as among
        // the levels.
        bytes.resize(random() % (good.size() + 1));
        // Up to three bytes are overwritten; with none, the packet is only cut or left whole.
        const int flips = static_cast<int>(random() % 4);
        for (int i = 0; i < flips && !bytes.empty(); ++i)
            bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
        // The vector keeps its larger allocation after shrinking, and a read just past its size
        // could go unnoticed there. This block ends exactly where the packet does.
        const auto owned = std::make_unique<std::uint8_t[]>(bytes.size());
        std::memcpy(owned.get(), bytes.data(), bytes.size());
        const artnet_read_result read = artnet_read_packet(owned.get(), bytes.size());
        if (read.kind == artnet_packet_kind::dmx) {
            ASSERT_GE(read.length, 1);
            // Ending level with the buffer is allowed: the whole packet has 18 + 512 = 530 bytes
            // and its levels stop right at the end.
            ASSERT_LE(read.levels + read.length, owned.get() + bytes.size());
        }
    }
}

TEST(ArtnetPacket, WritesDmxThatReadsBack) {
    std::vector<std::uint8_t> levels(512);
    // The cast keeps the value modulo 256, so index 37 gives 259 - 256 = 3. Neighbouring levels
    // differ, so levels written one place off would fail the comparison at the end.
    for (int i = 0; i < 512; ++i) levels[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 7);
    const std::vector<std::uint8_t> bytes = artnet_build_dmx(0x0102, 9, levels.data(), 512);
    ASSERT_EQ(bytes.size(), 18u + 512u);
    // The two 16-bit fields at the end run in opposite orders: port address 0x0102 is written low
    // byte first as 0x02, 0x01, and length 512 high byte first as 0x02, 0x00. Reading back alone
    // would not catch a mistake shared by writer and reader, hence the literal bytes.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 18),
              (std::vector<std::uint8_t>{'A', 'r', 't', '-', 'N', 'e', 't', 0, 0x00, 0x50, 0, 14, 9, 0, 0x02, 0x01,
                                         0x02, 0x00}));
    const artnet_read_result read = artnet_read_packet(bytes.data(), bytes.size());
    ASSERT_EQ(read.kind, artnet_packet_kind::dmx);
    EXPECT_EQ(read.port_address, 0x0102);
    EXPECT_EQ(std::vector<std::uint8_t>(read.levels, read.levels + read.length), levels);
}

}  // namespace
