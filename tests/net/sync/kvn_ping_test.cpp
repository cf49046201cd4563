// The ping to the master on 127.0.0.1: an answer with its echo time where
// an ICMP socket may be opened, a clear refusal where not, a timeout that
// keeps its bound; the pinger's samples reach the ping list.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <thread>

#include "net/osc/kvn_osc_ping.h"
#include "net/osc/kvn_osc_ping_list.h"
#include "net/osc/kvn_osc_pinger.h"
#include "support/kvn_test_env.h"

namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t loopback = 0x7F000001;  // 127.0.0.1

// Skips where this process may open no ICMP socket (no privilege and a
// net.ipv4.ping_group_range without its group).
#define SKIP_WITHOUT_ICMP(result)                          \
    if ((result).what == kvn_osc_ping::outcome::no_socket) \
    GTEST_SKIP() << "needs root or net.ipv4.ping_group_range with this group: " << (result).error

TEST(SyncPing, TheLoopbackAnswersWithinTheTimeout) {
    const auto started = std::chrono::steady_clock::now();
    const kvn_osc_ping::result result = kvn_osc_ping::echo(loopback, 1, 1000ms);
    SKIP_WITHOUT_ICMP(result);
    ASSERT_EQ(result.what, kvn_osc_ping::outcome::answered) << result.error;
    EXPECT_GT(result.echo_us, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1000ms);
}

TEST(SyncPing, TheEchoRequestChecksum) {
    // Type 8, code 0, identifier 0, sequence 0: the sum is 0xF7FF.
    const std::array<unsigned char, 8> bare{8, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(kvn_osc_ping::checksum(bare.data(), bare.size()), 0xF7FF);
    std::array<unsigned char, 8> filled{8, 0, 0xF7, 0xFF, 0, 0, 0, 0};
    EXPECT_EQ(kvn_osc_ping::checksum(filled.data(), filled.size()), 0);
    const std::array<unsigned char, 3> odd{0x01, 0x02, 0x03};
    EXPECT_EQ(kvn_osc_ping::checksum(odd.data(), odd.size()), static_cast<std::uint16_t>(~(0x0102 + 0x0300)));
}

TEST(SyncPinger, PingsTheMasterEveryTwoSecondsIntoTheList) {
    if (const kvn_osc_ping::result probe = kvn_osc_ping::echo(loopback, 2, 1000ms);
        probe.what == kvn_osc_ping::outcome::no_socket) {
        // No ICMP here: the pinger says so once and tries no more.
        kvn_test::log_recorder log;
        kvn_osc_ping_list pings;
        {
            kvn_osc_pinger pinger(pings);
            pinger.step("127.0.0.1");
            const auto until = std::chrono::steady_clock::now() + 5s;
            while (pinger.finished() < 1 && std::chrono::steady_clock::now() < until) {
                pinger.step("127.0.0.1");
                std::this_thread::sleep_for(10ms);
            }
            ASSERT_EQ(pinger.finished(), 1);
        }
        int refused = 0;
        for (const std::string& text : log.texts(wxLOG_Error)) refused += text.find("IO036: ") != std::string::npos;
        EXPECT_EQ(refused, 1);
        EXPECT_EQ(pings.size(), 0u);
        return;
    }
    kvn_osc_ping_list pings;
    kvn_osc_pinger pinger(pings);
    // No master, no ping; the first step with one starts the interval.
    pinger.step("");
    pinger.step("127.0.0.1");
    EXPECT_EQ(pinger.requested(), 0);
    const auto until = std::chrono::steady_clock::now() + 6s;
    while (pinger.finished() < 1 && std::chrono::steady_clock::now() < until) {
        pinger.step("127.0.0.1");
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(pinger.requested(), 1);
    ASSERT_EQ(pinger.finished(), 1);
    EXPECT_EQ(pings.size(), 1u);
    EXPECT_GT(pings.oldest(), 0);
}

}  // namespace
