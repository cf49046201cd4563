// Master and slave machines: electing the master among peers, and the clip
// positions a slave takes from its master's time signals, with their caps.
#include <gtest/gtest.h>

#include "net/osc/kvn_osc_clip_sync.h"
#include "net/osc/kvn_osc_peers.h"
#include "support/kvn_test_env.h"

namespace {

// The peer tests feed sender addresses, packed with the first number in the highest byte so that
// they compare in the usual order, into one peer table and check both the election and the log it
// leaves. The clip tests queue positions through receive() and take them out with position().
// Since an ask changes the queue, the order of the asks is part of each case.
constexpr std::uint32_t ip(int a, int b, int c, int d) {
    return static_cast<std::uint32_t>(a) << 24 | static_cast<std::uint32_t>(b) << 16 |
           static_cast<std::uint32_t>(c) << 8 | static_cast<std::uint32_t>(d);
}

class SyncPeers : public ::testing::Test {
protected:
    // Gives 1 for a sender below the local address, -1 for one above and 0 for this machine
    // itself. The callback counts how often the table needs the local address.
    int classify(std::uint32_t sender) {
        return peers.classify(sender, [this](std::uint32_t) {
            ++local_queries;
            return local;
        });
    }
    std::vector<std::string> found() const {
        std::vector<std::string> lines;
        for (const std::string& text : log.texts(wxLOG_Message))
            if (text.rfind("OSC broadcast:", 0) == 0) lines.push_back(text);
        return lines;
    }

    kvn_test::log_recorder log;
    kvn_osc_peers peers;
    std::uint32_t local = ip(127, 0, 0, 20);
    int local_queries = 0;
};

TEST_F(SyncPeers, TheLowestAddressLeadsAndEachPeerIsLoggedOnce) {
    EXPECT_EQ(classify(ip(127, 0, 0, 10)), 1);
    EXPECT_EQ(classify(ip(127, 0, 0, 30)), -1);
    // This machine's own address makes no log line, hence four lines for five different senders.
    EXPECT_EQ(classify(ip(127, 0, 0, 20)), 0);
    EXPECT_EQ(classify(ip(127, 0, 0, 10)), 1);
    EXPECT_EQ(peers.master(), "127.0.0.10");
    // A later lower peer above the master is a sign of life only.
    EXPECT_EQ(classify(ip(127, 0, 0, 15)), 1);
    EXPECT_EQ(peers.master(), "127.0.0.10");
    // One lower still takes over.
    EXPECT_EQ(classify(ip(127, 0, 0, 5)), 1);
    EXPECT_EQ(peers.master(), "127.0.0.5");
    EXPECT_EQ(local_queries, 5);
    EXPECT_EQ(found(), (std::vector<std::string>{
                           "OSC broadcast: found master: 127.0.0.10", "OSC broadcast: found slave: 127.0.0.30",
                           "OSC broadcast: found master: 127.0.0.15", "OSC broadcast: found master: 127.0.0.5"}));
}

TEST_F(SyncPeers, TheMasterIsShownWhileHeardWithinAHundredFrames) {
    EXPECT_EQ(peers.master_address(0), "");
    classify(ip(127, 0, 0, 1));
    EXPECT_EQ(peers.master_address(100), "127.0.0.1");
    EXPECT_EQ(peers.master_address(101), "");
    // The limit of 100 frames applies to master_address() only; master() still names the elected
    // machine.
    EXPECT_EQ(peers.master(), "127.0.0.1");
}

const char* const first_clip = "/kvn/track/1/layer/1/clip/position";

// The lead is step times speed times the longest queue seen, 0.01 * 1 * 3 = 0.03, so the answers
// are 0.23, 0.33 and 0.33 again. It keeps counting three although the queue shrinks with the asks.
TEST(SyncClips, TheOldestPositionPlusTheLeadOfTheLongestQueue) {
    kvn_osc_clip_sync sync;
    for (double position : {0.1, 0.2, 0.3}) sync.receive({{first_clip, position, 1.0, 0.01}}, 4);
    // The first ask sees three queued and drops 0.1.
    EXPECT_DOUBLE_EQ(sync.position(first_clip), 0.01 * 1 * 3 + 0.2);
    EXPECT_DOUBLE_EQ(sync.position(first_clip), 0.01 * 1 * 3 + 0.3);
    // The last position stays, with the lead, until the next signal.
    EXPECT_DOUBLE_EQ(sync.position(first_clip), 0.01 * 1 * 3 + 0.3);
    EXPECT_EQ(sync.position("/kvn/track/1/layer/2/clip/position"), kvn_osc_clip_sync::no_position);
    sync.remove(first_clip);
    EXPECT_EQ(sync.position(first_clip), kvn_osc_clip_sync::no_position);
}

TEST(SyncClips, QueuesTheLeadAndTheTableAreCapped) {
    kvn_osc_clip_sync sync;
    // A layer that never asks: its queue keeps the newest eight.
    for (int i = 0; i < 100; ++i) sync.receive({{first_clip, i / 100.0, 1.0, 0.001}}, 4);
    EXPECT_EQ(sync.queued(first_clip), kvn_osc_clip_sync::max_queued_positions);
    // The positions 0.92 to 0.99 are left. The ask drops 0.92 and returns 0.93 plus a lead of
    // eight steps, 0.938; the 92 signals that fell out do not add to the lead.
    EXPECT_DOUBLE_EQ(sync.position(first_clip), 0.001 * 8 + 0.93);
    // Only clip position addresses, and no more records than allowed.
    const std::size_t taken = sync.receive({{"/kvn/track/1/layer/2/clip/position", 0.5, 1, 0},
                                            {"/kvn/track/2/layer/1/clip/position", 0.5, 1, 0},
                                            {"/kvn/track/3/layer/1/clip/position", 0.5, 1, 0},
                                            {"/kvn/track/1/layer/1/clip/position", 0.5, 1, 0}},
                                           3);
    EXPECT_EQ(taken, 3u);
    // Track 1 layer 1 was in the table before, yet there are three entries and not four, so
    // entries of earlier signals do not pile up beyond the limit.
    EXPECT_EQ(sync.size(), 3u);
    for (const char* address : {"/kvn/track/1/layer/1/clip/position", "/kvn/track/12/layer/30/clip/position"})
        EXPECT_TRUE(kvn_osc_clip_sync::is_clip_position_address(address)) << address;
    // Each address breaks the pattern in one way: number 0, a trailing part, an empty number, a
    // sign, a letter, another path, no text at all.
    for (const char* address : {"/kvn/track/0/layer/1/clip/position", "/kvn/track/1/layer/1/clip/position/x",
                                "/kvn/track//layer/1/clip/position", "/kvn/track/1/layer/-1/clip/position",
                                "/kvn/track/x/layer/1/clip/position", "/kvn/master/clip/position", ""})
        EXPECT_FALSE(kvn_osc_clip_sync::is_clip_position_address(address)) << address;
    EXPECT_EQ(sync.receive({{"/kvn/anything", 0.5, 1, 0}}, 100), 0u);
    sync.clear();
    EXPECT_EQ(sync.size(), 0u);
}

}  // namespace
