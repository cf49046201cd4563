// IO events leave for the other machines as simulated events while time
// sync is on: the bundle a peer on 127.0.0.1 receives, byte for byte.
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/config/kvn_config.h"
#include "net/osc/kvn_osc_io_broadcast.h"
#include "net/osc/kvn_osc_sender.h"
#include "net/sync/kvn_loopback_peer.h"
#include "support/kvn_scratch_config.h"

namespace {

// An OSC string: the text, a terminating zero, padded to four bytes.
std::string osc_string(const std::string& text) {
    std::string padded = text;
    // The zero goes in before the padding, so a text of four bytes grows to eight, while the seven
    // of "#bundle" fill eight exactly.
    padded.push_back('\0');
    while (padded.size() % 4) padded.push_back('\0');
    return padded;
}

class SyncIoBroadcast : public ::testing::Test {
protected:
    void SetUp() override {
        config->set(kvn_settings::osc_broadcast_address, std::string("127.0.0.1"));
        // The port configured for receiving is also the one sent to, so the peer's own port is
        // stored here.
        config->set_int("/osc/receiving/", "port", peer.port());
        config->set(kvn_settings::osc_broadcast_timesync, true);
    }
    void TearDown() override { config->set(kvn_settings::osc_broadcast_timesync, false); }

    kvn_test::scratch_config config;
    kvn_loopback_peer peer;
    kvn_osc_sender sender{*config};
    kvn_osc_io_broadcast broadcast{sender, *config};
};

TEST_F(SyncIoBroadcast, AnEventLeavesAsASimulatedEventBundle) {
    ASSERT_TRUE(broadcast.send("midi", "0/60", 0.5f, 2));
    const std::string received = peer.receive();
    const std::string message =
        osc_string("/kvn/io/simulate") + osc_string(",s") + osc_string("midi 0/60 0.500000 increment");
    // The bundle header takes 16 bytes, 8 for "#bundle" and 8 for the time tag, and the element
    // size 4, so the message starts at byte 20. Here it has 20 + 4 + 32 = 56 bytes, 76 in all.
    ASSERT_EQ(received.size(), 16 + 4 + message.size());
    EXPECT_EQ(received.substr(0, 8), osc_string("#bundle"));
    EXPECT_EQ(received.substr(20), message);
}

// The mode number picks the last word: 0 none, 1 fix, 2 increment (in the test above), 3
// decrement.
TEST_F(SyncIoBroadcast, ModeNamesAndTimeSyncOff) {
    EXPECT_EQ(kvn_osc_io_broadcast::event_text("dmx", "1/5", 1.0f, 1), "dmx 1/5 1.000000 fix");
    EXPECT_EQ(kvn_osc_io_broadcast::event_text("midi", "2/7", 0.0f, 3), "midi 2/7 0.000000 decrement");
    EXPECT_EQ(kvn_osc_io_broadcast::event_text("timer", "--/--", 0.25f, 0), "timer --/-- 0.250000 none");
    config->set(kvn_settings::osc_broadcast_timesync, false);
    // The broadcast object was built before SetUp turned time sync on, so send() goes by the
    // setting at the time of the call.
    EXPECT_FALSE(broadcast.send("midi", "0/60", 0.5f, 1));
}

}  // namespace
