// The sACN input on its real port: opening from the settings, unicast
// datagrams from 127.0.0.1 through the receive thread to the sink, the
// port held by another program.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <wx/log.h>

#include <atomic>
#include <thread>

#include "foundation/config/kvn_config.h"
#include "kvn_sacn_test_packets.h"
#include "net/dmx/kvn_sacn_input.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"

namespace {

using namespace std::chrono_literals;
using bytes_t = std::vector<std::uint8_t>;

sockaddr_in sacn_loopback_port() {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(kvn_sacn_packet::port);
    return to;
}

// Each call uses a new socket, so the sender's port is not fixed and the check on the logged
// sender stops at the address. Returns void because ASSERT_GE needs that in a helper.
void send_to_input(const bytes_t& bytes) {
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(s, 0);
    const sockaddr_in to = sacn_loopback_port();
    EXPECT_EQ(::sendto(s, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to),
              static_cast<ssize_t>(bytes.size()));
    ::close(s);
}

// Polls for at most about 500 * 10 ms = 5 s and stops as soon as the condition holds. The
// condition is evaluated once more for the result, so it must bear repeated calls.
bool eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 500 && !done(); ++i) std::this_thread::sleep_for(10ms);
    return done();
}

std::vector<std::string> flushed(const kvn_test::log_recorder& log) {
    // wx buffers lines logged on other threads until the main thread flushes, so lines of the
    // receive thread appear only after this.
    wxLog::FlushActive();
    return log.texts(wxLOG_Message);
}

class SacnInput : public testing::Test {
protected:
    kvn_test::log_recorder log;
    kvn_test::recording_universe_sink sink;
    // Atomic because the receive thread may read the clock while the test moves it.
    std::atomic<std::int64_t> now{50000};
    kvn_test::scratch_config config;
    // Declared last so that it is destroyed first: it is built on the sink and the config, and its
    // clock reads now.
    kvn_sacn_input input{sink, *config, kvn_sacn_packet::port, [this] { return now.load(); }};
};

TEST_F(SacnInput, UnicastDatagramsReachTheSinkAndBrokenOnesAreLogged) {
    ASSERT_TRUE(input.open(true, {7, 1}));
    EXPECT_TRUE(input.is_open());
    now += 1500;  // past the sampling period
    kvn_test::sacn_data data;
    data.universe = 7;
    data.slots = {0, 128, 255};
    send_to_input(data.bytes());
    ASSERT_TRUE(sink.wait_for(1));
    const auto handed = sink.all();
    EXPECT_EQ(handed[0].universe_index, 0);
    EXPECT_EQ(bytes_t(handed[0].record.begin(), handed[0].record.begin() + 4), (bytes_t{0, 128, 255, 0}));
    EXPECT_EQ(input.handed_count(), 1u);

    data.universe = 8;  // not mapped
    send_to_input(data.bytes());
    // 65507 bytes is the largest UDP payload over IPv4: 65535 less 20 for the IP header and 8 for
    // the UDP header. It is sent after the packet for universe 8, so once its line is logged the
    // earlier packet has been handled too and the counts below cover both.
    send_to_input(bytes_t(65507, 0xA5));
    // The receive thread counts the packet before it logs it: wait for the line itself.
    std::vector<std::string> lines;
    const auto logged_malformed = [&] {
        lines = flushed(log);
        return std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
            return l.rfind("IO031: Malformed sACN packet from 127.0.0.1:", 0) == 0 &&
                   l.find("dropped: wrong preamble") != std::string::npos;
        });
    };
    ASSERT_TRUE(eventually(logged_malformed));
    EXPECT_EQ(input.malformed_count(), 1u);
    EXPECT_EQ(input.handed_count(), 1u);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "sACN open:OK"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "sACN receive: listen on universe (KVN)/(sACN)1/7"), 1);
    input.close();
    EXPECT_FALSE(input.is_open());
    EXPECT_EQ(input.malformed_count(), 0u);
}

TEST_F(SacnInput, APortHeldWithoutSharingRefusesOpening) {
    // Bound without SO_REUSEADDR or SO_REUSEPORT, which keeps the port exclusive even against a
    // socket that asks to share it.
    const int holder = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(holder, 0);
    sockaddr_in any = sacn_loopback_port();
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    ASSERT_EQ(::bind(holder, reinterpret_cast<const sockaddr*>(&any), sizeof any), 0);
    EXPECT_FALSE(input.open(true, {7, 1, 8, 2}));
    EXPECT_FALSE(input.is_open());
    ::close(holder);
    EXPECT_EQ(flushed(log), (std::vector<std::string>{"sACN open:cannot bind UDP port 5568: Address already in use",
                                                      "sACN receive error:universe 7: sACN is not open",
                                                      "sACN receive error:universe 8: sACN is not open"}));
    EXPECT_TRUE(input.open(true, {7, 1})) << "the port free again";
}

TEST_F(SacnInput, OpensFromTheSettings) {
    const bool was_open = config->get(kvn_settings::io_dmx_sacn_sacn_open);
    const std::vector<int> was_mapping = config->get(kvn_settings::io_dmx_sacn_sacn_universe_mapping);
    config->set(kvn_settings::io_dmx_sacn_sacn_open, false);
    // With the setting off, open() reports success without opening anything, so a true result
    // alone does not mean that the input listens.
    EXPECT_TRUE(input.open());
    EXPECT_FALSE(input.is_open());
    config->set(kvn_settings::io_dmx_sacn_sacn_open, true);
    // Read as pairs of sACN universe and receiver universe: 3 feeds 2, 70000 is refused with a
    // line while the valid pair stays, and the last 4 has no partner and is dropped without a
    // line.
    config->set(kvn_settings::io_dmx_sacn_sacn_universe_mapping, std::vector<int>{3, 2, 70000, 1, 4});
    EXPECT_TRUE(input.open());
    EXPECT_TRUE(input.is_open());
    input.close();
    config->set(kvn_settings::io_dmx_sacn_sacn_open, was_open);
    config->set(kvn_settings::io_dmx_sacn_sacn_universe_mapping, was_mapping);
    EXPECT_EQ(flushed(log),
              (std::vector<std::string>{"sACN open:OK", "sACN receive error:universe 70000 is outside 1..63999",
                                        "sACN receive: listen on universe (KVN)/(sACN)2/3"}));
}

}  // namespace
