// The OSC object among synchronised machines on 127.0.0.0/8: it broadcasts
// the time signal while it leads, follows a lower machine's signal (its
// rate, its silence after 100 frames) and stops broadcasting, reports its
// clips while it leads, takes its master's clock nudges, and applies a
// peer's simulated events but drops its own broadcast ones.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>

#include <osc/OscOutboundPacketStream.h>

#include "kvn_osc_test_fixture.h"
#include "net/osc/kvn_osc_frame_timer.h"
#include "net/osc/kvn_osc_message.h"
#include "net/osc/kvn_osc_time_signal.h"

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

// A single "flip_signal" message with the clock offset offset_us.
std::vector<char> flip_signal_from(const std::string& node, std::int64_t offset_us) {
    std::vector<char> bytes(512);
    osc::OutboundPacketStream stream(bytes.data(), bytes.size());
    stream << osc::BeginMessage("/kvn/broadcast") << "flip_signal" << node.c_str() << osc::int64(offset_us)
           << osc::int64(0) << 0.0 << osc::EndMessage;
    bytes.resize(stream.Size());
    return bytes;
}

// The frame timer that clock nudges move, on the receive thread.
class recording_frame_timer : public kvn_osc_frame_timer {
public:
    double steady_clock_ms() override { return kvn_shell::engine_time() + 10.0; }
    void shift_frame_deadline(double ms) override {
        std::lock_guard guard(lock);
        shifts.push_back(ms);
    }
    std::vector<double> taken() {
        std::lock_guard guard(lock);
        return shifts;
    }
    std::mutex lock;
    std::vector<double> shifts;
};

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

TEST_F(OscSync, TheLeaderReportsItsClipsToThePeer) {
    config->set_bool("/osc/broadcast/", "synchronize_clips", true);
    targets.clip_tracks = 1;
    targets.clip_layers = 2;
    targets.clips[{1, 2}] = {0.4, 1.5, 40.0f, 250};
    kvn_osc& made = start();
    made.process();
    const auto heard = peer.receive(2s);
    config->set_bool("/osc/broadcast/", "synchronize_clips", false);
    ASSERT_TRUE(heard);
    const kvn_osc_message message(heard->data() + 20, heard->size() - 20);
    kvn_osc_time_signal read;
    ASSERT_TRUE(kvn_osc_time_signal::read(message, 0, read).arrays_agree);
    ASSERT_EQ(read.clips.size(), 1u);
    EXPECT_EQ(read.clips[0].address, "/kvn/track/1/layer/2/clip/position");
    EXPECT_EQ(read.clips[0].position, 0.4);
    EXPECT_EQ(read.clips[0].speed, 1.5);
    // 25 frames/s media at 30 output frames/s, 250 frames.
    EXPECT_DOUBLE_EQ(read.clips[0].step, static_cast<double>(1000.0f / 40.0f / 30.0f) / 250.0);
}

TEST_F(OscSync, TheMastersClockNudgeMovesTheFrameDeadline) {
    recording_frame_timer timer;
    kvn_osc::options options;
    options.frame_timer = &timer;
    kvn_osc& made = start(std::move(options));
    // Before a master is found nobody nudges.
    send_between(0x7F000001, port(), flip_signal_from("peer-one", 0));
    pump_for(50ms);
    send_between(0x7F000001, port(), time_signal_from("peer-one", 30.0f));
    ASSERT_TRUE(pump_until([&] { return made.master_address() == "127.0.0.1"; }));
    EXPECT_TRUE(timer.taken().empty());
    // 10 ms ahead of a master at 0: later by a hundredth.
    send_between(0x7F000001, port(), flip_signal_from("peer-one", 0));
    ASSERT_TRUE(pump_until([&] { return !timer.taken().empty(); }));
    EXPECT_EQ(timer.taken(), std::vector<double>{0.01});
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
