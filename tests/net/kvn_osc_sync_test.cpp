// The OSC object among synchronised machines on 127.0.0.0/8: it broadcasts
// the time signal while it leads, follows a lower machine's signal (its
// rate, its silence after 100 frames) and stops broadcasting, and applies a
// peer's simulated events but drops its own broadcast ones.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <osc/OscOutboundPacketStream.h>

#include "kvn_osc_test_fixture.h"
#include "net/kvn_osc_message.h"
#include "net/kvn_osc_time_signal.h"

namespace {

using namespace kvn_test;

constexpr std::uint32_t second_loopback = 0x7F000002;  // 127.0.0.2

// Sends bytes from the address `from` (a socket of its own bound there) to
// 127.0.0.2:port.
void send_between(std::uint32_t from, int port, const std::vector<char>& bytes) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(from);
    ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(second_loopback);
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    ::close(fd);
}

std::vector<char> time_signal_from(const std::string& node, float rate) {
    kvn_osc_time_signal signal;
    signal.node_id = node;
    signal.frame_rate = rate;
    std::vector<char> bytes(1024);
    bytes.resize(signal.write(bytes.data(), bytes.size(), 0).size);
    return bytes;
}

std::vector<char> simulate_bundle(const std::string& text) {
    std::vector<char> bytes(1024);
    osc::OutboundPacketStream stream(bytes.data(), bytes.size());
    stream << osc::BeginBundle(0) << osc::BeginMessage("/kvn/io/simulate") << text.c_str() << osc::EndMessage
           << osc::EndBundle;
    bytes.resize(stream.Size());
    return bytes;
}

// The program receives on 127.0.0.2 at the peer's port number, and
// broadcasts to 127.0.0.1 there: the peer hears every time signal.
class OscSync : public osc_fixture {
protected:
    void SetUp() override {
        osc_fixture::SetUp();
        config->set_int("/osc/receiving/", "address", static_cast<int>(second_loopback));
        config->set_int("/osc/receiving/", "port", peer.port());
        config->set_bool("/osc/broadcast/", "timesync", true);
        config->set_int("/performance/", "framerate", 30);
    }
    void TearDown() override {
        osc_fixture::TearDown();
        config->set_bool("/osc/broadcast/", "timesync", false);
        config->set_int("/performance/", "framerate", 30);
    }
    // Empties the peer's socket; how many datagrams it held.
    int drain_peer() {
        int count = 0;
        while (peer.receive(20ms)) ++count;
        return count;
    }
};

TEST_F(OscSync, LeadsUntilALowerMachineSpeaksThenFollowsIt) {
    kvn_osc& made = start();
    made.process();
    const auto heard = peer.receive(2s);
    ASSERT_TRUE(heard);
    const kvn_osc_message message(heard->data() + 20, heard->size() - 20);
    kvn_osc_time_signal read;
    ASSERT_TRUE(kvn_osc_time_signal::read(message, 0, read).is_time_signal);
    EXPECT_EQ(read.node_id, made.sync().node_id());
    EXPECT_EQ(read.frame_rate, 30.0f);

    send_between(0x7F000001, port(), time_signal_from("peer-one", 25.0f));
    ASSERT_TRUE(pump_until([&] { return made.master_address() == "127.0.0.1"; }));
    EXPECT_EQ(config->get_int("/performance/", "framerate", 0), 25);
    EXPECT_EQ(log_count(wxLOG_Message, "OSC broadcast: found master: 127.0.0.1"), 1);
    drain_peer();
    for (int frame = 0; frame < 101; ++frame) made.process();
    EXPECT_EQ(drain_peer(), 0);
    EXPECT_EQ(made.master_address(), "");
}

TEST_F(OscSync, PeerEventsApplyOnceAndOwnBroadcastsNever) {
    std::vector<std::string> applied;
    targets.on_simulate_events = [&](const std::string& events) { applied.push_back(events); };
    start();
    send_between(second_loopback, port(), simulate_bundle("midi 0/7 1.000000 fix"));
    send_between(0x7F000001, port(), simulate_bundle("midi 0/8 1.000000 fix"));
    ASSERT_TRUE(pump_until([&] { return !applied.empty(); }));
    pump_for(50ms);
    EXPECT_EQ(applied, std::vector<std::string>{"midi 0/8 1.000000 fix"});
}

}  // namespace
