// The time signal byte for byte, read back; a signal too large for the
// packet; a slave that follows its master's rate and clips, refuses rates
// out of range and ignores its own and higher machines' signals; the rate
// a leading machine sends for any configured rate.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <map>
#include <optional>

#include <osc/OscOutboundPacketStream.h>

#include "foundation/config/kvn_config.h"
#include "foundation/report/kvn_report.h"
#include "net/osc/kvn_osc_message.h"
#include "net/osc/kvn_osc_packet_buffers.h"
#include "net/osc/kvn_osc_sender.h"
#include "net/osc/kvn_osc_sync.h"
#include "net/osc/kvn_osc_time_signal.h"
#include "net/sync/kvn_loopback_peer.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"

namespace {

// The message of a one-message bundle.
kvn_osc_message bundled_message(const std::vector<char>& packet) {
    // Skips 8 bytes of "#bundle", 8 of time tag and 4 of element size. The packet must have at
    // least 20 bytes, as the unsigned subtraction would wrap below that.
    return kvn_osc_message(packet.data() + 20, packet.size() - 20);
}

// Cuts the buffer to the bytes used. A signal that does not fit has size 0 and gives an empty
// vector.
std::vector<char> written(const kvn_osc_time_signal& signal, std::size_t capacity = 8192) {
    std::vector<char> buffer(capacity);
    const kvn_osc_time_signal::written result = signal.write(buffer.data(), buffer.size(), 1234);
    buffer.resize(result.size);
    return buffer;
}

// A master's clips, by (track, layer) from 1.
class fake_clip_source : public kvn_osc_clip_source {
public:
    int clip_sync_track_count() override { return tracks; }
    int clip_sync_layer_count() override { return layers; }
    std::optional<kvn_osc_clip_state> clip_state(int track, int layer) override {
        // Counted before the lookup, so layers without a clip count as well.
        ++asked;
        const auto found = clips.find({track, layer});
        if (found == clips.end()) return std::nullopt;
        return found->second;
    }
    int tracks = 0;
    int layers = 0;
    int asked = 0;
    std::map<std::pair<int, int>, kvn_osc_clip_state> clips;
};

// The tests start from this signal and change single fields. Its rate differs from the 30 that
// SyncSlave configures, so following it is visible, and its two clips differ in every value, so
// mixed-up arrays would show.
kvn_osc_time_signal two_clip_signal() {
    kvn_osc_time_signal signal;
    signal.next_frame_ms = 1033;
    signal.node_id = "host-1-2";
    signal.frame_rate = 25.0f;
    signal.frame_counter = 77;
    signal.clips = {{"/kvn/track/1/layer/1/clip/position", 0.25, 1.0, 0.01},
                    {"/kvn/track/1/layer/2/clip/position", 0.5, 2.0, 0.02}};
    return signal;
}

TEST(SyncTimeSignal, WrittenByteForByteAndReadBack) {
    const std::vector<char> packet = written(two_clip_signal());
    // "#bundle", time tag 1234, element size, then the message.
    ASSERT_GT(packet.size(), 20u);
    // The length is given because the literal holds a zero, at which a plain string constructor
    // would stop.
    EXPECT_EQ(std::string(packet.data(), 8), std::string("#bundle\0", 8));
    // 1234 is 0x04D2. The time tag fills bytes 8 to 15 with the highest byte first, so its value
    // shows in the last two.
    EXPECT_EQ(static_cast<unsigned char>(packet[14]), 0x04);
    EXPECT_EQ(static_cast<unsigned char>(packet[15]), 0xD2);
    const kvn_osc_message message = bundled_message(packet);
    EXPECT_EQ(message.address(), "/kvn/broadcast");
    const std::string tags(packet.data() + 20 + 16);  // after "/kvn/broadcast\0\0"
    // Six single values come first, then four arrays with one entry per clip: the addresses as
    // strings, then position, speed and step as doubles. An array's length must therefore match
    // that of the others.
    EXPECT_EQ(tags, ",shsfhs[ss][dd][dd][dd]");
    kvn_osc_time_signal read;
    const kvn_osc_time_signal::reading result = kvn_osc_time_signal::read(message, 0, read);
    EXPECT_TRUE(result.is_time_signal);
    EXPECT_TRUE(result.arrays_agree);
    ASSERT_TRUE(result.frame_rate);
    EXPECT_EQ(*result.frame_rate, 25.0f);
    EXPECT_EQ(read.next_frame_ms, 1033);
    EXPECT_EQ(read.node_id, "host-1-2");
    EXPECT_EQ(read.frame_counter, 77);
    ASSERT_EQ(read.clips.size(), 2u);
    EXPECT_EQ(read.clips[1].address, "/kvn/track/1/layer/2/clip/position");
    EXPECT_EQ(read.clips[1].speed, 2.0);
}

TEST(SyncTimeSignal, ClipsThatDoNotFitAreLeftOut) {
    kvn_osc_time_signal signal = two_clip_signal();
    // Adds 98 clips to the two of the sample, 100 in all. Each takes about 64 bytes, 36 for the
    // address, 24 for three doubles and 4 for type tags, so fewer than 16 fit into 1024 bytes.
    for (int i = 3; i <= 100; ++i)
        signal.clips.push_back({"/kvn/track/1/layer/" + std::to_string(i) + "/clip/position", 0.1, 1, 0.01});
    std::vector<char> buffer(1024);
    const kvn_osc_time_signal::written result = signal.write(buffer.data(), buffer.size(), 0);
    ASSERT_GT(result.size, 0u);
    EXPECT_GT(result.left_out, 0u);
    EXPECT_LT(result.left_out, 100u);
    buffer.resize(result.size);
    kvn_osc_time_signal read;
    kvn_osc_time_signal::read(bundled_message(buffer), 0, read);
    // Clips read back and clips left out must add up to 100, so none is lost without being
    // counted.
    EXPECT_EQ(read.clips.size(), 100u - result.left_out);
    // Not even the bare signal fits.
    EXPECT_EQ(signal.write(buffer.data(), 40, 0).size, 0u);
}

class SyncSlave : public ::testing::Test {
protected:
    void SetUp() override {
        config->set(kvn_settings::osc_broadcast_timesync, true);
        config->set(kvn_settings::osc_broadcast_synchronize_clips, true);
        config->set_int("/osc/receiving/", "address", 0x7F000002);  // 127.0.0.2
        config->set_int("/performance/", "framerate", 30);
    }
    void TearDown() override {
        config->set(kvn_settings::osc_broadcast_timesync, false);
        config->set(kvn_settings::osc_broadcast_synchronize_clips, false);
        config->set_int("/osc/receiving/", "address", -1);
        config->set_int("/performance/", "framerate", 30);
    }
    // Sends the signal through its real byte form, so writing, unpacking and receiving are tested
    // together.
    bool receive(const kvn_osc_time_signal& signal, std::uint32_t from) {
        const std::vector<char> packet = written(signal);
        return sync.receive(bundled_message(packet), 0, IpEndpointName(from, 7000));
    }
    int frame_rate() { return config->get_int("/performance/", "framerate", 0); }

    kvn_test::scratch_config config;
    kvn_test::log_recorder log;
    // The sync object is given the sender and the configuration, so both are declared before it
    // and destroyed after it.
    kvn_osc_sender sender{*config};
    kvn_osc_sync sync{sender, *config};
};

TEST_F(SyncSlave, FollowsTheLowerMachinesRateAndClips) {
    EXPECT_TRUE(receive(two_clip_signal(), 0x7F000001));
    EXPECT_TRUE(sync.follows_master());
    EXPECT_EQ(sync.master_address(0), "127.0.0.1");
    EXPECT_EQ(frame_rate(), 25);
    // One signal is queued, so the lead is 0.02 * 2.0 * 1 = 0.04 and the position 0.54.
    EXPECT_DOUBLE_EQ(sync.clip_position("/kvn/track/1/layer/2/clip/position"), 0.02 * 2.0 * 1 + 0.5);
    fake_clip_source no_clips;
    // A machine that follows a master sends no time signal of its own, although time sync is on.
    EXPECT_FALSE(sync.broadcast(0, no_clips));
    config->set(kvn_settings::osc_broadcast_synchronize_clips, false);
    // The setting is checked at the ask: this clip came with the same signal, but gives no
    // position once the setting is off.
    EXPECT_EQ(sync.clip_position("/kvn/track/1/layer/1/clip/position"), kvn_osc_clip_sync::no_position);
}

TEST_F(SyncSlave, RefusesRatesOutOfRangeAndSignalsNotFromItsMaster) {
    // A good signal first brings the rate to 25, so the checks below show that a refused rate
    // keeps the last good one and does not fall back to 30.
    receive(two_clip_signal(), 0x7F000001);
    for (float rate : {0.0f, -5.0f, 241.0f}) {
        kvn_osc_time_signal signal = two_clip_signal();
        signal.frame_rate = rate;
        // Only the rate is refused; the signal still counts as one from the master, so the result
        // is true.
        EXPECT_TRUE(receive(signal, 0x7F000001));
        EXPECT_EQ(frame_rate(), 25) << rate;
    }
    int refused = 0;
    for (const std::string& text : log.texts(wxLOG_Error))
        refused += text.find("refused frame rate") != std::string::npos;
    EXPECT_EQ(refused, 3);
    // A higher machine is a slave: ignored.
    kvn_osc_time_signal other = two_clip_signal();
    // 60 is within the range, so only the sender's address can be the reason for ignoring it.
    other.frame_rate = 60.0f;
    EXPECT_FALSE(receive(other, 0x7F000003));
    EXPECT_EQ(frame_rate(), 25);
    // Its own signal (same node id) changes nothing.
    kvn_osc_time_signal own = two_clip_signal();
    own.node_id = sync.node_id();
    own.frame_rate = 50.0f;
    EXPECT_FALSE(receive(own, 0x7F000002));
    EXPECT_EQ(frame_rate(), 25);
}

TEST_F(SyncSlave, ArraysOfDifferentLengthsEmptyTheTable) {
    // Fills the table first, so that the zero below shows it being emptied.
    receive(two_clip_signal(), 0x7F000001);
    EXPECT_EQ(sync.clips().size(), 2u);
    // Built by hand: two addresses, one position.
    std::vector<char> buffer(1024);
    osc::OutboundPacketStream stream(buffer.data(), buffer.size());
    stream << osc::BeginBundle(0) << osc::BeginMessage("/kvn/broadcast") << "time_signal" << osc::int64(0) << "peer"
           << 25.0f << osc::int64(0) << "" << osc::BeginArray << "/kvn/track/1/layer/1/clip/position"
           << "/kvn/track/1/layer/2/clip/position" << osc::EndArray << osc::BeginArray << 0.5 << osc::EndArray
           << osc::BeginArray << osc::EndArray << osc::BeginArray << osc::EndArray << osc::EndMessage << osc::EndBundle;
    buffer.resize(stream.Size());
    // The signal is still accepted as the master's, but with unequal lengths a position cannot be
    // matched to its address, so no clip is kept.
    EXPECT_TRUE(sync.receive(bundled_message(buffer), 0, IpEndpointName(0x7F000001, 7000)));
    EXPECT_EQ(sync.clips().size(), 0u);
    bool logged = false;
    for (const std::string& text : log.texts(wxLOG_Message)) logged |= text == "Malformed io sync packet";
    EXPECT_TRUE(logged);
}

TEST(SyncMaster, ReportsTheClipsOnItsLayersInTrackAndLayerOrder) {
    kvn_test::scratch_config config;
    config->set(kvn_settings::osc_broadcast_synchronize_clips, true);
    kvn_osc_sender sender{*config};
    kvn_osc_sync sync{sender, *config};
    fake_clip_source source;
    source.tracks = 2;
    source.layers = 3;
    // 25 frames/s media of 100 frames at 25 output frames/s: one media
    // frame, a hundredth, per output frame.
    source.clips[{2, 1}] = {0.75, -1.0, 40.0f, 100};
    // The values are position, speed, frame duration in milliseconds and number of frames. This
    // clip is entered second but reported first, since track 1 comes before track 2.
    source.clips[{1, 3}] = {0.25, 2.0, 40.0f, 100};
    const std::vector<kvn_osc_clip_sync::report> reports = sync.collect_clips(source, 25.0f);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].address, "/kvn/track/1/layer/3/clip/position");
    EXPECT_EQ(reports[0].position, 0.25);
    EXPECT_EQ(reports[0].speed, 2.0);
    EXPECT_DOUBLE_EQ(reports[0].step, 0.01);
    EXPECT_EQ(reports[1].address, "/kvn/track/2/layer/1/clip/position");
    EXPECT_EQ(reports[1].speed, -1.0);
    // Two tracks of three layers, each asked once, including the four without a clip.
    EXPECT_EQ(source.asked, 6);
    // The tracks and layers were taken at the first report.
    source.tracks = 3;
    source.clips[{3, 1}] = {0.5, 1.0, 40.0f, 100};
    EXPECT_EQ(sync.collect_clips(source, 25.0f).size(), 2u);
    config->set(kvn_settings::osc_broadcast_synchronize_clips, false);
    EXPECT_TRUE(sync.collect_clips(source, 25.0f).empty());
}

// Media of 40 ms per frame runs at 25 frames/s; at 50 output frames/s that is half a media frame
// per output frame, and with 50 frames a step of 0.5 / 50 = 0.01.
TEST(SyncMaster, TheStepOfMediaWithoutFramesIsZero) {
    // 1000 / duration / rate in single precision, times 1 / frames.
    EXPECT_DOUBLE_EQ(kvn_osc_sync::clip_step(40.0f, 50, 50.0f), 0.5 * (1.0 / 50.0));
    // 1000 / 30 has no exact float value, so the expectation repeats the same single-precision
    // divisions and widens to double only at the end.
    EXPECT_DOUBLE_EQ(kvn_osc_sync::clip_step(1000.0f / 30.0f, 300, 30.0f),
                     static_cast<double>(1000.0f / (1000.0f / 30.0f) / 30.0f) / 300.0);
    // A frame duration or frame count of zero would mean dividing by zero; the step is 0 instead,
    // which also makes the clip's lead 0.
    EXPECT_EQ(kvn_osc_sync::clip_step(0.0f, 100, 25.0f), 0.0);
    EXPECT_EQ(kvn_osc_sync::clip_step(40.0f, 0, 25.0f), 0.0);
}

TEST(SyncMaster, SendsARateWithinTheFrameClocksRangeForAnyConfiguredRate) {
    forget_logged_once_texts();
    kvn_test::scratch_config config;
    kvn_test::log_recorder log;
    kvn_loopback_peer peer;
    config->set(kvn_settings::osc_broadcast_address, std::string("127.0.0.1"));
    config->set_int("/osc/receiving/", "port", peer.port());
    config->set(kvn_settings::osc_broadcast_timesync, true);
    kvn_osc_sender sender{*config};
    kvn_osc_sync sync{sender, *config};
    fake_clip_source no_clips;
    // Rates below 1 go out as 1 and rates above 240 as 240. The rows hold both limits, their
    // neighbours and the extreme int values, where careless arithmetic would overflow.
    const struct {
        int configured;
        float sent;
    } cases[] = {{0, 1.0f},   {-5, 1.0f},    {INT_MIN, 1.0f}, {1, 1.0f},
                 {30, 30.0f}, {240, 240.0f}, {241, 240.0f},   {INT_MAX, 240.0f}};
    for (const auto& c : cases) {
        config->set_int("/performance/", "framerate", c.configured);
        // The clock is read on both sides of the send, because the moment at which the sender
        // reads it in between is unknown.
        const std::int64_t before = kvn_frame_clock_ms();
        ASSERT_TRUE(sync.broadcast(0, no_clips)) << c.configured;
        const std::int64_t after = kvn_frame_clock_ms();
        const std::string packet = peer.receive();
        // A timeout gives an empty string, for which the size minus 20 below would wrap.
        ASSERT_GT(packet.size(), 20u) << c.configured;
        kvn_osc_time_signal signal;
        const kvn_osc_time_signal::reading read =
            kvn_osc_time_signal::read(kvn_osc_message(packet.data() + 20, packet.size() - 20), 0, signal);
        ASSERT_TRUE(read.frame_rate) << c.configured;
        EXPECT_EQ(*read.frame_rate, c.sent) << c.configured;
        // The next frame is one interval of the sent rate ahead.
        const auto interval = static_cast<std::int64_t>(1000.0f / c.sent);
        // For 240 the interval is 1000 / 240 = 4.17, cut to 4 ms, so the time must lie between
        // before + 3 and after + 5. The extra millisecond on each side allows for rounding.
        EXPECT_GE(signal.next_frame_ms, before + interval - 1) << c.configured;
        EXPECT_LE(signal.next_frame_ms, after + interval + 1) << c.configured;
    }
    int noted = 0;
    for (const std::string& text : log.texts(wxLOG_Message))
        noted += text.find("is outside 1..240, sent as") != std::string::npos;
    // Five of the eight rates are out of range: 0, -5, INT_MIN, 241 and INT_MAX. The limits 1 and
    // 240 themselves make no note.
    EXPECT_EQ(noted, 5);
    config->set(kvn_settings::osc_broadcast_timesync, false);
    config->set_int("/performance/", "framerate", 30);
}

}  // namespace
