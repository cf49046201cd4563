// The E1.31 reader: data and discovery packets field by field, a table of
// broken datagrams, and seeded mutations through the receiver, each of
// which is dropped and counted while the next good packet still applies.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "kvn_sacn_test_packets.h"
#include "net/dmx/kvn_sacn_packet.h"
#include "net/dmx/kvn_sacn_receiver.h"

namespace {

using kvn_test::sacn_data;
using bytes_t = std::vector<std::uint8_t>;

// Parsing for the tests goes through this call on a byte vector. Good datagrams come from
// sacn_data, sacn_root and sacn_discovery; broken ones are good() with bytes changed or cut, a
// builder given a value out of range, or plain junk. A refusal shows as kind::malformed with its
// text in reason. The last test sends mutated bytes through this parser and a receiver side by
// side and compares their counts of refusals.
kvn_sacn_packet read(const bytes_t& bytes) { return kvn_sacn_packet::read(bytes.data(), bytes.size()); }

TEST(SacnPacket, ReadsADataPacketFieldByField) {
    sacn_data data;
    data.cid = kvn_test::sacn_cid_of(7);
    // The control byte 0x01 comes back as '?', with the rest of the name kept.
    data.name = "Desk \x01 A";
    data.priority = 150;
    data.sequence = 42;
    data.options = kvn_sacn_packet::option_preview;
    // The highest universe that is accepted; the table of broken datagrams has 64000 refused.
    data.universe = 63999;
    data.slots = {1, 2, 3};
    const kvn_sacn_packet packet = read(data.bytes());
    ASSERT_EQ(packet.type, kvn_sacn_packet::kind::data) << packet.reason;
    EXPECT_EQ(packet.cid, data.cid);
    EXPECT_EQ(packet.name, "Desk ? A");
    EXPECT_EQ(packet.priority, 150);
    EXPECT_EQ(packet.sequence, 42);
    EXPECT_TRUE(packet.preview());
    EXPECT_FALSE(packet.terminated());
    EXPECT_EQ(packet.universe, 63999);
    EXPECT_EQ(packet.start_code, 0x00);
    ASSERT_EQ(packet.slot_count, 3u);
    EXPECT_EQ(packet.slots[0], 1);
    EXPECT_EQ(packet.slots[2], 3);
    // Slots beyond slot_count read as 0, here the first one after the three sent.
    EXPECT_EQ(packet.slots[3], 0);
    // The universe fills the low 16 bits of the group address: 0x1234 gives 239.255.18.52.
    EXPECT_EQ(sacn_multicast_group(0x1234), 0xEFFF1234u);
}

TEST(SacnPacket, ReadsPrioritiesSyncAndDiscovery) {
    sacn_data priorities;
    priorities.start_code = 0xDD;
    priorities.slots = bytes_t(512, 0);  // a full universe
    const kvn_sacn_packet dd = read(priorities.bytes());
    ASSERT_EQ(dd.type, kvn_sacn_packet::kind::data) << dd.reason;
    EXPECT_EQ(dd.start_code, 0xDD);
    EXPECT_EQ(dd.slot_count, 512u);

    // Sync and discovery share root vector 8 and differ in the framing vector at offset 40, 1 for
    // sync and 2 for discovery. The name is empty because 49 bytes have no room for a name field.
    bytes_t sync = kvn_test::sacn_root(49, 0x00000008, kvn_test::sacn_cid_of(1), "");
    kvn_test::sacn_put32(sync, 40, 0x00000001);
    EXPECT_EQ(read(sync).type, kvn_sacn_packet::kind::sync);

    const kvn_sacn_packet list = read(kvn_test::sacn_discovery(kvn_test::sacn_cid_of(3), "Node\xC3\xA9", 1, 2, {5, 6}));
    ASSERT_EQ(list.type, kvn_sacn_packet::kind::discovery) << list.reason;
    EXPECT_EQ(list.name, "Node\xC3\xA9");
    EXPECT_EQ(list.page, 1);
    EXPECT_EQ(list.last_page, 2);
    EXPECT_EQ(list.universes, (std::vector<std::uint16_t>{5, 6}));
    // A name that is not UTF-8 keeps its plain characters.
    EXPECT_EQ(read(kvn_test::sacn_discovery(kvn_test::sacn_cid_of(3), "Ab\xFF", 0, 0, {})).name, "Ab?");
}

struct broken_case {
    const char* what;
    // Builds the datagram when its row is run, so a row can patch a fresh copy.
    std::function<bytes_t()> make;
    const char* reason;  // a part of the reason
};

// The starting point of the patched rows: 142 bytes with 16 slots, so the layer lengths are 126
// (root), 104 (framing) and 27 (DMP), and the property count is 17.
bytes_t good() {
    sacn_data data;
    data.slots = bytes_t(16, 9);
    return data.bytes();
}

// Overwrites one byte and leaves the lengths alone, so the fault lies in that field. The offset
// must be below 142.
bytes_t changed(std::size_t at, std::uint8_t value) {
    bytes_t bytes = good();
    bytes[at] = value;
    return bytes;
}

bytes_t data_with(const std::function<void(sacn_data&)>& change) {
    sacn_data data;
    change(data);
    return data.bytes();
}

// The property count includes the start code. With 16 slots 17 is right, and 18 already reaches
// one byte past the DMP layer.
bytes_t count_field(std::size_t count) {
    bytes_t bytes = good();
    kvn_test::sacn_put16(bytes, 123, count);
    return bytes;
}

TEST(SacnPacket, BrokenDatagramsAreRefusedWithTheirReason) {
    const std::vector<broken_case> cases = {
        {"empty", [] { return bytes_t{}; }, "shorter than a root layer"},
        {"short header",
         [] {
             // The cut at 30 falls inside the CID, which takes offsets 22 to 37.
             bytes_t b = good();
             b.resize(30);
             return b;
         },
         "shorter than a root layer"},
        {"wrong preamble", [] { return changed(1, 0x11); }, "wrong preamble"},
        {"wrong id", [] { return changed(6, 'X'); }, "not an ACN packet"},
        {"root flags", [] { return changed(16, 0x00); }, "root layer length"},
        {"root length 0",
         [] {
             bytes_t b = good();
             // Keeps the flags 0x7 and clears the length, while the row before clears the flags
             // and keeps the length of 126.
             kvn_test::sacn_put16(b, 16, 0x7000);
             return b;
         },
         "root layer"},
        {"root past the datagram",
         [] {
             bytes_t b = good();
             kvn_test::sacn_put16(b, 16, 0x7FFF);
             return b;
         },
         "root layer length"},
        {"root vector", [] { return changed(21, 0x05); }, "root vector 5"},
        {"framing vector", [] { return changed(43, 0x03); }, "framing vector 3"},
        {"framing past the root",
         [] {
             bytes_t b = good();
             kvn_test::sacn_put16(b, 38, 0x7FFF);
             return b;
         },
         "framing layer length"},
        {"framing too short",
         [] {
             bytes_t b = good();
             // A length of 20 stays within the root layer but ends at offset 58, inside the name
             // and ahead of priority and universe.
             kvn_test::sacn_put16(b, 38, 0x7000 | 20);
             return b;
         },
         "too short"},
        {"DMP past the framing",
         [] {
             bytes_t b = good();
             kvn_test::sacn_put16(b, 115, 0x7FFF);
             return b;
         },
         "DMP layer length"},
        {"DMP vector", [] { return changed(117, 0x03); }, "DMP vector 0x03"},
        {"DMP address type", [] { return changed(118, 0xA2); }, "DMP addressing"},
        {"DMP increment", [] { return changed(122, 2); }, "DMP addressing"},
        {"property count 0", [] { return count_field(0); }, "property count 0 outside"},
        {"property count 514", [] { return count_field(514); }, "property count 514 outside"},
        {"property count past the DMP layer", [] { return count_field(18); }, "past the DMP layer"},
        {"start code 0xCC", [] { return data_with([](sacn_data& d) { d.start_code = 0xCC; }); }, "start code 0xCC"},
        {"universe 0", [] { return data_with([](sacn_data& d) { d.universe = 0; }); }, "universe 0 outside"},
        {"universe 64000", [] { return data_with([](sacn_data& d) { d.universe = 64000; }); }, "universe 64000"},
        {"priority 201", [] { return data_with([](sacn_data& d) { d.priority = 201; }); }, "priority 201"},
        {"65,507 junk bytes", [] { return bytes_t(65507, 0xA5); }, "wrong preamble"},
        {"discovery page after the last",
         [] { return kvn_test::sacn_discovery(kvn_test::sacn_cid_of(1), "n", 3, 2, {1}); }, "page after the last"},
        {"discovery list of odd length",
         [] {
             bytes_t b = kvn_test::sacn_discovery(kvn_test::sacn_cid_of(1), "n", 0, 0, {1});
             b.push_back(0);
             // Writes the three lengths again after the added byte, so the layers agree and the
             // list itself is at fault: 123 - 120 = 3 bytes.
             for (std::size_t at : {16, 38, 112}) kvn_test::sacn_put_pdu_length(b, at);
             return b;
         },
         "universe list of 3 bytes"},
        {"discovery vector",
         [] {
             bytes_t b = kvn_test::sacn_discovery(kvn_test::sacn_cid_of(1), "n", 0, 0, {1});
             b[117] = 2;
             return b;
         },
         "not a universe list"},
    };
    for (const broken_case& c : cases) {
        const kvn_sacn_packet packet = read(c.make());
        EXPECT_EQ(packet.type, kvn_sacn_packet::kind::malformed) << c.what;
        // Compares a part of the reason, and reports the whole text when it does not match.
        EXPECT_NE(packet.reason.find(c.reason), std::string::npos) << c.what << ": " << packet.reason;
    }
}

TEST(SacnPacket, SeededMutationsAreDroppedAndCountedAndTheNextGoodPacketApplies) {
    kvn_test::recording_universe_sink sink;
    std::int64_t now = 0;
    // The receiver reads its time through the lambda, so moving now ahead moves the receiver's
    // clock without waiting.
    kvn_sacn_receiver receiver(sink, {{1, 0}}, [&] { return now; });
    now = 2000;  // past the sampling period
    sacn_data reference;
    reference.cid = kvn_test::sacn_cid_of(1);
    reference.slots = bytes_t(100, 40);
    const bytes_t pattern = reference.bytes();
    sacn_data full;  // the good packet: priority 200, every level 255
    full.cid = kvn_test::sacn_cid_of(2);
    full.priority = 200;
    full.slots = bytes_t(512, 255);

    // The engine's output for a seed is fixed by the standard, and the plain modulo keeps the
    // draws independent of a library's distributions, so a failing round can be repeated.
    std::mt19937 random(20261216);
    std::uint64_t refused = 0;
    for (int round = 0; round < 3000; ++round) {
        bytes_t mutant = pattern;
        const int flips = 1 + static_cast<int>(random() % 6);
        for (int f = 0; f < flips; ++f) mutant[random() % mutant.size()] = static_cast<std::uint8_t>(random());
        // The new size is 0 to 225 for the 226-byte pattern, so this step shortens the datagram in
        // any case.
        if (random() % 4 == 0) mutant.resize(random() % mutant.size());
        // A mutant can still be valid, for instance when just a level changed. The parser decides
        // which ones count as refused, and the receiver must come to the same total.
        if (kvn_sacn_packet::read(mutant.data(), mutant.size()).type == kvn_sacn_packet::kind::malformed) ++refused;
        receiver.on_datagram(mutant.data(), mutant.size(), 0x7F000001, 6000);
        EXPECT_EQ(receiver.malformed_count(), refused) << "round " << round;

        // Taken after the mutant, because a mutant that still parses may hand on a universe of its
        // own.
        const std::size_t before = sink.count();
        // Moves on by one per round and wraps from 255 to 0, so a good packet does not repeat the
        // sequence number before it.
        full.sequence = static_cast<std::uint8_t>(round + 1);
        const bytes_t next = full.bytes();
        receiver.on_datagram(next.data(), next.size(), 0x7F000001, 6001);
        ASSERT_EQ(sink.count(), before + 1) << "round " << round;
        const auto handed = sink.last();
        // The record holds 512 levels and four more bytes that must stay 0. Levels of 40 here
        // would mean that the source with priority 100 showed through.
        for (std::size_t slot = 0; slot < 512; ++slot) ASSERT_EQ(handed.record[slot], 255) << round;
        for (std::size_t slot = 512; slot < 516; ++slot) ASSERT_EQ(handed.record[slot], 0) << round;
    }
    // Guards the test itself: with too few refusals the counts above would prove little. Cutting
    // happens in about 750 of the 3000 rounds, so flipped header bytes must add to that.
    EXPECT_GT(refused, 1000u);
}

}  // namespace
