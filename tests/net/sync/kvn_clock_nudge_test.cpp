// The master's clock nudge: the deadline moves a hundredth of a millisecond
// towards the master only past half a millisecond apart (echo delay
// included), only for the elected master's nudges and never for this
// node's own; a malformed nudge is reported as IO019 once.
#include <gtest/gtest.h>

#include <vector>

#include <osc/OscOutboundPacketStream.h>
#include <osc/OscReceivedElements.h>

#include "foundation/system/kvn_shell_state.h"
#include "net/osc/kvn_osc_clock_nudge.h"
#include "net/osc/kvn_osc_frame_timer.h"
#include "net/osc/kvn_osc_peers.h"
#include "net/osc/kvn_osc_ping_list.h"
#include "support/kvn_test_env.h"

namespace {

// The fixture gives one clock nudge object a real peer table, a real ping list and a frame timer
// whose clock is a plain field, so each expected shift can be worked out by hand. A case encodes a
// nudge as OSC bytes, parses it back and hands it to receive() with a chosen sender address; the
// returned shift and the shifts recorded by the timer are the results. SetUp has to elect the
// master and set both clocks first, because the expected shifts start from that election and that
// offset.
constexpr std::uint32_t master_address = 0x7F000001;  // 127.0.0.1
constexpr std::uint32_t local_address = 0x7F000002;   // 127.0.0.2

class fake_frame_timer : public kvn_osc_frame_timer {
public:
    double steady_clock_ms() override { return steady_ms; }
    // Keeps each call instead of moving a deadline, so a call with 0.0 can be told from no call:
    // five nudges in the first test leave three entries.
    void shift_frame_deadline(double ms) override { shifts.push_back(ms); }
    double steady_ms = 0.0;
    std::vector<double> shifts;
};

struct nudge_arguments {
    const char* word = "flip_signal";
    const char* node = "master-node";
    osc::int64 offset_us = 0;
    bool sixth = false;
};

std::vector<char> nudge_packet(const nudge_arguments& with) {
    std::vector<char> bytes(512);
    osc::OutboundPacketStream stream(bytes.data(), bytes.size());
    // The stream picks each type tag from the C++ type, so the 7 needs its cast to go out as a
    // 64-bit integer like the offset.
    stream << osc::BeginMessage("/kvn/broadcast") << with.word << with.node << with.offset_us << osc::int64(7) << 0.5;
    if (with.sixth) stream << 1.0f;
    stream << osc::EndMessage;
    // The parser takes the packet length from the vector, so unused bytes must be cut off or they
    // would count as message data.
    bytes.resize(stream.Size());
    return bytes;
}

class SyncClockNudge : public ::testing::Test {
protected:
    void SetUp() override {
        peers.classify(master_address, [](std::uint32_t) { return local_address; });
        // This machine's offset: 1003 - 1000 = 3 ms.
        kvn_shell::set_engine_time(1000.0);
        timer.steady_ms = 1003.0;
    }
    double nudge(const nudge_arguments& with, std::uint32_t from = master_address) {
        // The parsed message only points into these bytes, so they must live until receive() has
        // returned.
        const std::vector<char> bytes = nudge_packet(with);
        const osc::ReceivedMessage message(
            osc::ReceivedPacket(bytes.data(), static_cast<osc::osc_bundle_element_size_t>(bytes.size())));
        return clock_nudge.receive(message, IpEndpointName(from, 7000));
    }

    kvn_test::log_recorder log;
    kvn_osc_peers peers;
    kvn_osc_ping_list pings;
    fake_frame_timer timer;
    kvn_osc_clock_nudge clock_nudge{"this-node", peers, pings, timer};
};

// Without pings the delay is 0. Offsets of 2600 and 3400 us give h = 0.4 and -0.4, inside the
// band; 2400 gives 0.6 and 6000 gives -3. The step is a hundredth either way, however large h is.
TEST_F(SyncClockNudge, MovesTowardsTheMasterOnlyPastHalfAMillisecond) {
    struct row {
        osc::int64 master_offset_us;
        double shift;
    };
    // h = 3 ms - the master's offset.
    for (const row& item : {row{0, 0.01}, row{2600, 0.0}, row{3400, 0.0}, row{2400, 0.01}, row{6000, -0.01}})
        EXPECT_EQ(nudge({.offset_us = item.master_offset_us}), item.shift) << item.master_offset_us;
    EXPECT_EQ(timer.shifts, (std::vector<double>{0.01, 0.01, -0.01}));
}

TEST_F(SyncClockNudge, HalfTheMeanEchoTimeCountsAsDelay) {
    pings.add(2000);
    pings.add(4001);
    // Mean 3000 us (integer), half of it 1.5 ms: h = 3 - 1 - 1.5 = 0.5.
    EXPECT_EQ(nudge({.offset_us = 1000}), 0.0);
    // h = 3 - 0.9 - 1.5 = 0.6 is past the limit, while exactly 0.5 above was not.
    EXPECT_EQ(nudge({.offset_us = 900}), 0.01);
}

// Each call breaks one condition: this node's own name, another word, a sender that is not the
// master, and this machine's own address.
TEST_F(SyncClockNudge, OnlyTheMastersNudgesOfOtherNodesCount) {
    EXPECT_EQ(nudge({.node = "this-node"}), 0.0);
    EXPECT_EQ(nudge({.word = "time_signal"}), 0.0);
    EXPECT_EQ(nudge({}, 0x7F000003), 0.0);
    EXPECT_EQ(nudge({}, local_address), 0.0);
    EXPECT_TRUE(timer.shifts.empty());
}

TEST_F(SyncClockNudge, AMalformedNudgeIsReportedOnce) {
    EXPECT_EQ(nudge({.sixth = true}), 0.0);
    EXPECT_EQ(nudge({.sixth = true}), 0.0);
    // A well-formed nudge still works after the malformed ones.
    EXPECT_EQ(nudge({}), 0.01);
    int reported = 0;
    for (const std::string& text : log.texts(wxLOG_Error))
        reported += text.find("IO019: OSC severe error in flip_signal, abort receiving") != std::string::npos;
    EXPECT_EQ(reported, 1);
}

TEST(SyncPingList, KeepsTheNewestThreeHundredSamples) {
    kvn_osc_ping_list pings;
    // With no samples the delay is 0, so nudges work before the first ping.
    EXPECT_EQ(pings.half_mean_us(), 0);
    for (int i = 1; i <= 301; ++i) pings.add(i);
    EXPECT_EQ(pings.size(), kvn_osc_ping_list::max_samples);
    EXPECT_EQ(pings.oldest(), 2);
    // (2 + ... + 301) / 300 = 151 (integer), halved: 75.
    EXPECT_EQ(pings.half_mean_us(), 75);
}

}  // namespace
