// Art-Net on 127.0.0.1: datagrams from a raw socket into the DMX receiver's
// node, its answers to polls, the settings that open it, and the broken
// datagrams it drops.
#include <algorithm>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "net/dmx/kvn_artnet_node.h"
#include "net/dmx/kvn_artnet_packet.h"
#include "net/dmx/kvn_dmx_test_fixture.h"
#include "net/kvn_ipv4_interfaces.h"

namespace {

using kvn_dmx_test::dmx_test;
using kvn_dmx_test::udp_peer;
using kvn_dmx_test::wait_until;

// The 0 is the sequence number. The universe is cut to 16 bits, and the length sent is the number
// of levels given, so a short vector makes a short packet.
std::vector<std::uint8_t> artdmx(int universe, const std::vector<std::uint8_t>& levels) {
    return artnet_build_dmx(static_cast<std::uint16_t>(universe), 0, levels.data(), static_cast<int>(levels.size()));
}

// levels of 512 channels with the given ones set (1..512).
std::vector<std::uint8_t> levels(const std::map<int, int>& set, std::size_t count = 512) {
    // Starts as all zeros, so channels not in the map are 0. Channels count from 1: channel 512
    // lands in byte 511, and a channel outside 1..count would write outside the vector.
    std::vector<std::uint8_t> made(count);
    for (const auto& [channel, level] : set)
        made[static_cast<std::size_t>(channel - 1)] = static_cast<std::uint8_t>(level);
    return made;
}

class ArtnetNode : public dmx_test {
protected:
    // True once an event for keys with this raw level has been posted.
    bool posted(const std::string& keys, int raw) {
        // The list of forwarded events is read only under services.mutex, as the node can be
        // adding to it while a test polls.
        std::lock_guard lock(services.mutex);
        // The text around both values keeps one number from matching the start of another: keys
        // 1/1 do not match "dmx 1/12 value", and raw 1 does not match " raw 10 mode". The whole
        // list is searched, so an old event counts as well as a new one.
        const std::string head = "dmx " + keys + " value ";
        const std::string tail = " raw " + std::to_string(raw) + " mode";
        for (const std::string& event : services.forwarded)
            if (event.rfind(head, 0) == 0 && event.find(tail) != std::string::npos) return true;
        return false;
    }
    // Adds both counters because a datagram the node does not use is counted in one or the other:
    // broken ones as malformed, those with another opcode or from this machine as ignored. The
    // node must be open, as artnet() is null otherwise.
    std::uint64_t dropped() const { return dmx->artnet()->malformed_dropped() + dmx->artnet()->ignored(); }

    udp_peer peer;
};

TEST_F(ArtnetNode, PortsFeedTheirUniverses) {
    ASSERT_TRUE(open_artnet(5, 2));
    ASSERT_NE(dmx->artnet(), nullptr);
    EXPECT_EQ(logged("Started artnet on 127.0.0.1"), 1);
    peer.send(artdmx(5, levels({{1, 10}})));
    peer.send(artdmx(6, levels({{2, 20}})));
    peer.send(artdmx(7, levels({{3, 30}})));
    // Channel 1 repeats its level of 10 and so gives no second event; only the new channel 4 does.
    // This packet goes last, so waiting for its event gives the three before it time to be
    // handled.
    peer.send(artdmx(5, levels({{1, 10}, {4, 40}})));
    ASSERT_TRUE(wait_until([&] { return posted("1/4", 40); }));
    // The value is the raw level divided by 256: 10 / 256 = 0.0390625, 20 / 256 = 0.078125 and 40
    // / 256 = 0.15625. The exact list also proves that universe 7 posted nothing.
    EXPECT_EQ(take_events(), (std::vector<std::string>{"dmx 1/1 value 0.0390625 raw 10 mode 1 source 4",
                                                       "dmx 2/2 value 0.078125 raw 20 mode 1 source 4",
                                                       "dmx 1/4 value 0.15625 raw 40 mode 1 source 4"}))
        << "universes 5 and 6 feed indexes 0 and 1; universe 7 is no port of the node";
}

TEST_F(ArtnetNode, ShortPacketLeavesTheOtherChannelsAtZero) {
    ASSERT_TRUE(open_artnet());
    // Channels 3 and 512 are raised first, because only a channel that was not 0 can show an event
    // when it falls to 0.
    peer.send(artdmx(1, levels({{3, 9}, {512, 7}})));
    ASSERT_TRUE(wait_until([&] { return posted("1/512", 7); }));
    // Carries two levels only. Channels 3 to 512 are absent from it and must be taken as 0, not
    // kept at their last levels.
    peer.send(artdmx(1, {1, 2}));
    ASSERT_TRUE(wait_until([&] { return posted("1/512", 0) && posted("1/3", 0); }));
    EXPECT_TRUE(posted("1/1", 1));
    EXPECT_TRUE(posted("1/2", 2));
}

TEST_F(ArtnetNode, AnswersAPollFieldByField) {
    ASSERT_TRUE(open_artnet(5, 2));
    // An ArtPoll of 14 bytes: the id with its closing zero, opcode 0x2000 low byte first, protocol
    // version 14 high byte first, then two bytes left at 0.
    peer.send({'A', 'r', 't', '-', 'N', 'e', 't', 0, 0x00, 0x20, 0, 14, 0, 0});
    const std::vector<std::uint8_t> reply = peer.receive();
    // Must stop the test on failure, as the checks below index the reply at fixed offsets up to
    // byte 210.
    ASSERT_EQ(reply.size(), 239u);
    // Text fields have a fixed width and are padded with zeros; strnlen stops at the first zero or
    // at the field's end, so a field filled to the brim is not read past.
    auto text = [&](std::size_t at, std::size_t size) {
        return std::string(reinterpret_cast<const char*>(reply.data() + at),
                           strnlen(reinterpret_cast<const char*>(reply.data() + at), size));
    };
    EXPECT_EQ(text(0, 8), "Art-Net");
    EXPECT_EQ(reply[8], 0x00) << "opcode 0x2100, low byte first";
    EXPECT_EQ(reply[9], 0x21);
    EXPECT_EQ(std::vector<std::uint8_t>(reply.begin() + 10, reply.begin() + 14),
              (std::vector<std::uint8_t>{127, 0, 0, 1}));
    // 0x19 * 256 + 0x36 = 6400 + 54 = 6454.
    EXPECT_EQ(reply[14], 0x36) << "port 6454, low byte first";
    EXPECT_EQ(reply[15], 0x19);
    // Universe 5 is 0x0005: the net and sub-net parts are both 0, and only the low four bits, 5
    // and 6 for the two ports, appear in the per-port bytes checked further down.
    EXPECT_EQ(reply[18], 0) << "net switch";
    EXPECT_EQ(reply[19], 0) << "sub-net switch";
    EXPECT_EQ(text(26, 18), "KVN test");
    EXPECT_EQ(text(44, 64), "KVN test node on loopback");
    // rfind from position 0 can only match at the start, so this checks the prefix and leaves the
    // rest of the report open.
    EXPECT_EQ(text(108, 64).rfind("#0001 [", 0), 0u);
    EXPECT_EQ(reply[172], 0) << "two ports";
    EXPECT_EQ(reply[173], 2);
    EXPECT_EQ(std::vector<std::uint8_t>(reply.begin() + 174, reply.begin() + 178),
              (std::vector<std::uint8_t>{0x80, 0x80, 0, 0}))
        << "port types: DMX output";
    EXPECT_EQ(std::vector<std::uint8_t>(reply.begin() + 190, reply.begin() + 194),
              (std::vector<std::uint8_t>{5, 6, 0, 0}))
        << "the output universes";
    EXPECT_EQ(reply[200], 0) << "style: node";
    EXPECT_EQ(std::vector<std::uint8_t>(reply.begin() + 207, reply.begin() + 211),
              (std::vector<std::uint8_t>{127, 0, 0, 1}))
        << "bind address";
    // Waited for, not read at once, since the reply may reach the peer before the node has counted
    // it.
    EXPECT_TRUE(wait_until([&] { return dmx->artnet()->polls_answered() == 1; }));
}

TEST_F(ArtnetNode, BurstsWaitInAnEnlargedReceiveBuffer) {
    ASSERT_TRUE(open_artnet());
    // Past the system's limit where the process may, else up to it.
    std::ifstream limit_file("/proc/sys/net/core/rmem_max");
    int limit = 0;
    ASSERT_TRUE(limit_file >> limit);
    // With a limit below the wanted size the test asks only for the limit, so it passes on
    // machines where the process may not go beyond it. The check is a lower bound because Linux
    // reserves more than the size asked for.
    const int least = std::min(kvn_artnet_node::wanted_receive_buffer, limit);
    EXPECT_GE(dmx->artnet()->receive_buffer_size(), least) << "net.core.rmem_max " << limit;
}

TEST_F(ArtnetNode, ReceiveLocalOffDropsThisMachinesDatagrams) {
    ASSERT_TRUE(open_artnet(1, 1, false));
    peer.send(artdmx(1, levels({{1, 50}})));
    // The count of ignored datagrams shows that this one has arrived. Without that wait, the two
    // zero checks below would also pass if the node had not yet read anything.
    ASSERT_TRUE(wait_until([&] { return dmx->artnet()->ignored() == 1; }));
    EXPECT_EQ(event_count(), 0u);
    EXPECT_EQ(dmx->artnet()->dmx_received(), 0u);
}

TEST_F(ArtnetNode, PortHeldWithoutSharingIsReported) {
    // Has to be bound before the node opens and stay alive until the open has failed, as it is
    // what occupies the port.
    udp_peer holder(udp_peer::kind::port_holder);
    ASSERT_TRUE(holder.bound());
    EXPECT_FALSE(open_artnet());
    EXPECT_EQ(dmx->artnet(), nullptr);
    EXPECT_EQ(logged("IO002: Cannot open Art-Net. Port maybe taken?"), 1);
}

TEST_F(ArtnetNode, AnAddressOfNoInterfaceIsReported) {
    ASSERT_TRUE(open_artnet());
    // The node opened above is still running on the old setting; the new address takes effect at
    // the next open. The test counts on no interface of the machine having 2.0.0.2.
    config_store->set_string("/io/dmx/artnet/", "networkinterface", "2.0.0.2");
    EXPECT_FALSE(dmx->open_artnet());
    EXPECT_EQ(dmx->artnet(), nullptr) << "the open node was closed first";
    EXPECT_EQ(logged("Unable to open artnet interface: (WSA) "), 1);
}

TEST_F(ArtnetNode, ClosedWhileTheSettingIsOff) {
    // Calls the receiver directly, without turning the setting on first. Being switched off is no
    // failure: the call returns true and there is simply no node.
    EXPECT_TRUE(dmx->open_artnet());
    EXPECT_EQ(dmx->artnet(), nullptr);
}

// Each broken datagram is dropped and counted, and the good one after it
// applies.
TEST_F(ArtnetNode, DropsBrokenDatagrams) {
    ASSERT_TRUE(open_artnet());
    std::vector<std::uint8_t> wrong_id = artdmx(1, levels({{1, 99}}));
    wrong_id[0] = 'a';
    std::vector<std::uint8_t> wrong_opcode = artdmx(1, levels({{1, 99}}));
    // The opcode is stored low byte first, so byte 9 turns 0x5000 into 0x5100. The packet is well
    // formed but not DMX, and so counts as ignored, not as malformed.
    wrong_opcode[9] = 0x51;
    std::vector<std::uint8_t> old_version = artdmx(1, levels({{1, 99}}));
    old_version[11] = 13;
    std::vector<std::uint8_t> length_0 = artdmx(1, levels({{1, 99}}, 2));
    // Two level bytes are still in the datagram; only the length field says 0.
    length_0[16] = length_0[17] = 0;
    std::vector<std::uint8_t> length_513 = artdmx(1, levels({{1, 99}}));
    // Adds a 513th level byte, so the datagram really holds the 0x0201 = 513 bytes it claims and
    // only the upper limit of 512 can refuse it.
    length_513.push_back(99);
    length_513[16] = 0x02;
    length_513[17] = 0x01;
    std::vector<std::uint8_t> past_the_end = artdmx(1, levels({{1, 99}}));
    // 100 bytes leave 82 levels after the 18-byte header, while the length field still says 512.
    past_the_end.resize(100);
    const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> broken = {
        {"short header", {'A', 'r', 't'}},
        {"wrong id", wrong_id},
        {"opcode", wrong_opcode},
        {"version 13", old_version},
        {"length 0", length_0},
        {"length 513", length_513},
        {"past the datagram", past_the_end},
        {"65,507 junk bytes", std::vector<std::uint8_t>(65507, 0x5A)},
    };
    // Rises by one per case because posted() searches all events so far and an unchanged level
    // posts none: with a fixed level, the wait would be met by the first case's event.
    int level = 1;
    for (const auto& [name, bytes] : broken) {
        // Taken before sending. The good packet follows the broken one on the same socket, so once
        // its level is posted the broken one should already be counted, and the difference must be
        // exactly 1.
        const std::uint64_t before = dropped();
        peer.send(bytes);
        peer.send(artdmx(1, levels({{1, level}})));
        ASSERT_TRUE(wait_until([&] { return posted("1/1", level); })) << name;
        EXPECT_EQ(dropped(), before + 1) << name;
        ++level;
    }
    // Seven of the eight: the one with the other opcode is in ignored().
    EXPECT_EQ(dmx->artnet()->malformed_dropped(), 7u);
    EXPECT_EQ(logged("IO031: Malformed Art-Net packet from 127.0.0.1:"), 1) << "one line a second per sender";

    std::mt19937 random(6454);
    const std::vector<std::uint8_t> good = artdmx(1, levels({{1, 1}, {2, 2}}));
    for (int round = 0; round < 200; ++round) {
        std::vector<std::uint8_t> bytes = good;
        // Leaves 0 to 530 bytes, the full packet being 18 + 512. A length of 0 sends an empty
        // datagram and skips the byte changes below.
        bytes.resize(random() % (good.size() + 1));
        for (int i = 0; i < 3 && !bytes.empty(); ++i)
            bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
        // Some mutated packets are still valid and may set levels, so no drop count is checked
        // here; what matters is that the node goes on to apply the good packet that follows.
        peer.send(bytes);
        // Alternates between 100 and 101 so that channel 512 changes, and posts an event, from one
        // round to the next.
        const int marker = 100 + round % 2;
        peer.send(artdmx(1, levels({{512, marker}})));
        // Looks at the newest event of channel 512 only. The same marker was posted two rounds
        // earlier, so posted() would accept that old event and prove nothing about this round.
        ASSERT_TRUE(wait_until([&] {
            std::lock_guard lock(services.mutex);
            for (auto event = services.forwarded.rbegin(); event != services.forwarded.rend(); ++event)
                if (event->rfind("dmx 1/512 ", 0) == 0)
                    return event->find(" raw " + std::to_string(marker) + " ") != std::string::npos;
            return false;
        })) << "round "
            << round;
    }
}

// Where the node's output goes: the directed broadcast of the interface
// that owns the address, from that interface's netmask, also when a
// non-loopback interface carries a loopback-range address (as the link of
// the OLA outside test does).
TEST(ArtnetOutputBroadcast, IsTheOwningInterfacesDirectedBroadcast) {
    // Addresses and netmasks have the first octet in the top byte: 0x7F000001 is 127.0.0.1.
    const std::vector<kvn_ipv4_interface> interfaces{
        {"lo", 0x7F000001, 0xFF000000, true, false},
        {"eth0", 0x02000002, 0xFF000000, false, true},
        {"veth0", 0x7F006402, 0xFFFFFF00, false, true},
        {"eth1", 0xC0A80105, 0xFFFFFFF0, false, true},
    };
    const struct {
        std::uint32_t address;
        std::optional<std::uint32_t> broadcast;
    } cases[] = {
        {0x7F000001, 0x7FFFFFFF},    // 127.0.0.1 on lo: 127.255.255.255
        {0x02000002, 0x02FFFFFF},    // 2.0.0.2/8: 2.255.255.255
        {0x7F006402, 0x7F0064FF},    // 127.0.100.2/24 on a link: 127.0.100.255
        {0xC0A80105, 0xC0A8010F},    // 192.168.1.5/28: 192.168.1.15
        {0x7F000002, std::nullopt},  // 127.0.0.2: no interface has it
    };
    for (const auto& one : cases)
        EXPECT_EQ(ipv4_directed_broadcast(one.address, interfaces), one.broadcast) << std::hex << one.address;
}

// The DMX receiver's output blocks, sent to 127.255.255.255 and read by a
// listener beside the node.
class DmxOutputBlocks : public dmx_test {
protected:
    // The packets a frame's output step sends: Art-Net universe -> levels.
    std::map<int, std::vector<std::uint8_t>> sent_packets() {
        dmx->send_artnet_output();
        std::map<int, std::vector<std::uint8_t>> packets;
        // Ends at the first receive that brings nothing, so a step that sends nothing gives an
        // empty map.
        for (std::vector<std::uint8_t> bytes = listener.receive(300); !bytes.empty(); bytes = listener.receive(300)) {
            const artnet_read_result read = artnet_read_packet(bytes.data(), bytes.size());
            EXPECT_EQ(read.kind, artnet_packet_kind::dmx);
            EXPECT_EQ(read.length, 512);
            // The levels point into bytes, which the next receive replaces, so they are copied
            // here. A second packet for the same universe would replace the first in the map.
            packets[read.port_address] = std::vector<std::uint8_t>(read.levels, read.levels + read.length);
        }
        return packets;
    }
    // 1, 2, 3, ... count bytes.
    static std::vector<std::uint8_t> counting(int count, int first = 1) {
        std::vector<std::uint8_t> bytes;
        for (int i = 0; i < count; ++i) bytes.push_back(static_cast<std::uint8_t>(first + i));
        return bytes;
    }
    // A failed ASSERT returns from this helper only; the test that called it goes on.
    void queue(int universe, int offset, const std::vector<std::uint8_t>& bytes) {
        ASSERT_TRUE(dmx->queue_output(universe, offset, static_cast<int>(bytes.size()), bytes.data()));
    }

    udp_peer listener{udp_peer::kind::listener};
};

TEST_F(DmxOutputBlocks, SendsEachTouchedUniverseOnce) {
    ASSERT_TRUE(listener.bound());
    ASSERT_TRUE(open_artnet());

    // Bytes 500 to 511 take the first 12 values; the other 18, starting with 13, go to universe 4
    // from byte 0.
    queue(3, 500, counting(30));
    std::map<int, std::vector<std::uint8_t>> sent = sent_packets();
    ASSERT_EQ(sent.size(), 2u) << "a block past channel 512 goes on in the next universe";
    std::vector<std::uint8_t> three(512);
    std::copy_n(counting(12).begin(), 12, three.begin() + 500);
    std::vector<std::uint8_t> four(512);
    std::copy_n(counting(18, 13).begin(), 18, four.begin());
    EXPECT_EQ(sent[3], three);
    EXPECT_EQ(sent[4], four);

    queue(1, -5, counting(2));
    sent = sent_packets();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[1][0], 1) << "a negative offset starts at byte 0";

    // The excess is not carried over as an offset: the block starts at byte 0 of universe 2, not
    // at 600 - 512 = 88, so its second byte is at index 1.
    queue(1, 600, counting(2));
    sent = sent_packets();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1], std::vector<std::uint8_t>(512)) << "the block's own universe is still sent, all 0";
    EXPECT_EQ(sent[2][1], 2) << "offset 512 and beyond start the next universe";

    ASSERT_TRUE(dmx->queue_output(1, 0, 0, nullptr));
    EXPECT_TRUE(sent_packets().empty()) << "length 0 sends nothing";

    // The blocks do not overlap, so finding both 2 and 77 in the one packet kept shows that they
    // were merged.
    queue(9, 0, counting(2));
    queue(9, 10, counting(1, 77));
    sent = sent_packets();
    ASSERT_EQ(sent.size(), 1u) << "two blocks of a universe in one packet";
    EXPECT_EQ(sent[9][1], 2);
    EXPECT_EQ(sent[9][10], 77);

    // Only the low eight bits of the universe count here: 257 is 0x101, which leaves 1.
    queue(257, 0, counting(1));
    sent = sent_packets();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.count(1), 1u) << "universe 257 is sent as universe 1";

    EXPECT_EQ(dmx->artnet()->dmx_received(), 0u) << "the node drops its own datagrams";
}

TEST_F(DmxOutputBlocks, ClosedNodeDrainsTheQueueWithoutSending) {
    ASSERT_TRUE(listener.bound());
    // Queued with no node open: the queue accepts the block, and the output step must empty it
    // although nothing can be sent.
    queue(1, 0, counting(4));
    EXPECT_TRUE(sent_packets().empty());
    ASSERT_TRUE(open_artnet());
    EXPECT_TRUE(sent_packets().empty()) << "the blocks of the closed frame are gone";
    // A block queued after opening does go out, so the empty result before it came from the
    // drained queue and not from a node that sends nothing.
    queue(2, 0, counting(1));
    EXPECT_EQ(sent_packets().size(), 1u);
}

}  // namespace
