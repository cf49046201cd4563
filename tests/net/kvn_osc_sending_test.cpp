// The sending side: the send filter, the destination mend, the live sign,
// and the state updates (value bundles and the track state blob), checked
// on a loopback socket standing for the controller.
#include <lzf.h>
#include <tinyxml.h>

#include "kvn_osc_test_fixture.h"
#include "net/osc/kvn_osc_compression_status.h"
#include "net/osc/kvn_osc_send_filter.h"

namespace {

using namespace std::chrono_literals;
using kvn_test::osc_fixture;

// A filter is a list of lines, each a sign, a comma and a pattern, with further fields ignored.
// Once a "+" rule exists, an address must match it to pass, and a matching "-" rule still takes it
// out. "opacity" matches inside an address without stars. Lines with an unknown sign or an empty
// pattern have no effect, and neither does "-,*".
TEST(OscSendFilter, RulesTable) {
    const struct {
        const char* filter;
        const char* address;
        bool passes;
    } rows[] = {
        {"", "/kvn/anything", true},
        {"+,*track*", "/kvn/track/1/opacity", true},
        {"+,*track*", "/kvn/playlist/play_state", false},
        {"+,*track*\n-,opacity", "/kvn/track/1/opacity", false},
        {"+,*track*\n-,opacity", "/kvn/track/1/speed", true},
        {"+,*track*\n-,opacity,a comment,more", "/kvn/track/2/opacity", false},
        {"+,*track*\n?,playlist", "/kvn/playlist/play_state", false},
        {"x,track", "/kvn/playlist", true},
        {",track\n+,\n\n", "/kvn/playlist", true},
        {"-,*", "/kvn/playlist", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.filter) + " | " + row.address);
        EXPECT_EQ(kvn_osc_send_filter(row.filter).passes(row.address), row.passes);
    }
}

class OscSending : public osc_fixture {
protected:
    // Every packet on the controller's socket within the limit.
    std::vector<kvn_test::decoded_bundle> collect(std::chrono::milliseconds limit = 200ms) {
        // The limit starts afresh for each packet, and the loop ends at the first silence of that
        // length. Even an empty result therefore costs one full limit.
        std::vector<kvn_test::decoded_bundle> got;
        while (auto packet = replies.receive(limit)) got.push_back(kvn_test::decode_bundle(*packet));
        return got;
    }
};

TEST_F(OscSending, UnresolvableDestinationsSendNothingAndAreReportedOnce) {
    config->set_string("/osc/sending/", "address", "no.such.host.invalid");
    start();
    // A smallest OSC message: the address padded to 8 bytes and an empty type list padded to 4.
    // The sends pass sizeof minus one, 12 bytes, to leave out the literal's own closing NUL.
    const char packet[] = "/kvn/x\0\0,\0\0\0";
    for (int i = 0; i < 3; ++i) osc->sender().send(packet, sizeof packet - 1);
    // Here the destination is given in the call, as address 0, instead of coming from the
    // configuration. It fails with a message of its own, also logged once for two tries.
    osc->sender().sendCore(packet, sizeof packet - 1, 7001, 0);
    osc->sender().sendCore(packet, sizeof packet - 1, 7001, 0);
    EXPECT_EQ(osc->sender().socket_count(), 0u);
    EXPECT_EQ(log_lines_with("could not resolve no.such.host.invalid").size(), 1u);
    EXPECT_EQ(log_lines_with("could not resolve address 0").size(), 1u);

    config->set_string("/osc/sending/", "address", "127.0.0.1");
    // The new address must work on the next send without a restart, so an earlier failure to
    // resolve may not block later sends.
    osc->sender().send(packet, sizeof packet - 1);
    EXPECT_TRUE(replies.receive(1s).has_value());
    EXPECT_EQ(osc->sender().socket_count(), 1u);
}

TEST_F(OscSending, LiveSignAtMostOnceASecondWithSevenIntegers) {
    config->set_bool("/osc/", "sendingreply", true);
    std::int64_t now = 0;
    kvn_osc::options options;
    // The clock is read through a reference to the local variable, so assigning to now moves time
    // on without any waiting.
    options.now_ns = [&] { return now; };
    targets.size_of_render = {1920, 1080};
    targets.memory_counter = 0x1FFFFFFFF;
    start(options);
    osc->process();  // the first frame starts the second
    // One nanosecond short of a second, to pin the limit exactly.
    now = 999'999'999;
    osc->process();
    EXPECT_TRUE(collect(100ms).empty());
    now = 1'000'000'000;
    osc->process();
    // A second frame at the same instant must add nothing, which is why one sign is expected from
    // two calls.
    osc->process();
    const auto signs = collect();
    ASSERT_EQ(signs.size(), 1u);
    ASSERT_EQ(signs[0].messages.size(), 1u);
    const auto& sign = signs[0].messages[0];
    EXPECT_EQ(sign.path, "/kvn/reply");
    EXPECT_EQ(sign.types, "shhhhhhh");
    EXPECT_EQ(sign.strings, std::vector<std::string>{"livesign"});
    ASSERT_EQ(sign.int64s.size(), 7u);
    // The clock stands at 1,000,000,000 ns and the sign reports it in milliseconds.
    EXPECT_EQ(sign.int64s[0], 1000);
    EXPECT_EQ(sign.int64s[2], -1) << "the memory counter's low 32 bits, sign-extended";
    EXPECT_EQ(sign.int64s[5], 1920);
    EXPECT_EQ(sign.int64s[6], 1080);

    config->set_bool("/osc/sendingreply/", "sendlivesign", false);
    // Two seconds after the last sign another would be due, so the silence can only come from the
    // switch.
    now = 3'000'000'000;
    osc->process();
    EXPECT_TRUE(collect(100ms).empty());
}

TEST_F(OscSending, ManyChangedValuesAreSpreadOverFramesInAddressOrderNoneLost) {
    config->set_bool("/osc/", "send", true);
    std::map<std::string, float> state;
    for (int i = 0; i < 300; ++i) {
        char address[40];
        // Padding to three digits makes the alphabetical order of the map the same as the numeric
        // one. Unpadded, 10 would sort before 2.
        std::snprintf(address, sizeof address, "/kvn/track/%03d/opacity", i);
        state[address] = i / 300.0f;
    }
    // The callback reads state by reference, so the edits made further down are seen at the next
    // frame.
    targets.on_register_addresses = [&](const std::string& prefix, std::map<std::string, float>& values) {
        EXPECT_EQ(prefix, "/kvn/");
        for (const auto& [a, v] : state) values[a] = v;
    };
    start();
    std::vector<std::string> sent;
    // Each value takes 36 bytes in a bundle (24 address, 4 types, 4 float, 4 length), so about 39
    // fit and 300 values need eight bundles. Forty frames leave ample room.
    for (int frame = 0; frame < 40; ++frame) {
        osc->process();
        for (const auto& bundle : collect(20ms)) {
            EXPECT_GT(bundle.size, 0u);
            for (const auto& message : bundle.messages) sent.push_back(message.path);
        }
    }
    // The frames left over after the last value must stay silent: sending an unchanged value again
    // would push the count past 300.
    ASSERT_EQ(sent.size(), state.size());
    EXPECT_TRUE(std::is_sorted(sent.begin(), sent.end()));

    // Only changes afterwards, and only what the filter passes.
    osc->set_send_filter("+,*track*\n-,010");
    // Both values really change, from about 0.03 and 0.07. The filter holds back 010, which leaves
    // a single message for 020.
    state["/kvn/track/010/opacity"] = 0.99f;
    state["/kvn/track/020/opacity"] = 0.99f;
    osc->process();
    const auto changed = collect();
    ASSERT_EQ(changed.size(), 1u);
    ASSERT_EQ(changed[0].messages.size(), 1u);
    EXPECT_EQ(changed[0].messages[0].path, "/kvn/track/020/opacity");
    EXPECT_FLOAT_EQ(changed[0].messages[0].floats.at(0), 0.99f);
}

TEST_F(OscSending, ValueBundlesStopTakingValuesAt1400Bytes) {
    config->set_bool("/osc/", "send", true);
    targets.on_register_addresses = [&](const std::string&, std::map<std::string, float>& values) {
        for (int i = 0; i < 100; ++i) values["/kvn/track/" + std::to_string(100 + i) + "/opacity"] = 0.5f;
    };
    start();
    osc->process();
    const auto bundles = collect();
    ASSERT_EQ(bundles.size(), 1u);
    // The limit is tested before a value is added, so the last one may cross it. With 16 bytes of
    // header and 36 per value, 38 values make 1384 bytes and the 39th brings the bundle to 1420.
    EXPECT_GE(bundles[0].size, 1400u);
    EXPECT_LT(bundles[0].size, 1400u + 40u) << "at most one message past the limit";
}

TEST_F(OscSending, TheTrackStateTravelsAsACompressedBlobAndLoadsOnTheOtherSide) {
    config->set_bool("/osc/", "send", true);
    targets.on_save_current_track_xml = [](TiXmlElement& track) { track.SetAttribute("name", "sent"); };
    start();
    osc->process();
    EXPECT_TRUE(collect(100ms).empty()) << "no state update requested";
    // Having sending switched on is not enough for the track state: it goes out only after a
    // request, at the next process().
    osc->request_state_update();
    osc->process();
    const auto bundles = collect();
    ASSERT_EQ(bundles.size(), 1u);
    ASSERT_EQ(bundles[0].messages.size(), 1u);
    EXPECT_EQ(bundles[0].messages[0].path, "/kvn/trackmanager");
    EXPECT_EQ(bundles[0].messages[0].types, "b");
    const std::vector<char>& blob = bundles[0].messages[0].blobs.at(0);
    std::vector<char> text(32768);
    const unsigned n = lzf_decompress(blob.data(), static_cast<unsigned>(blob.size()), text.data(),
                                      static_cast<unsigned>(text.size()));
    // lzf_decompress returns 0 for damaged data or an output buffer that is too small, so this
    // check covers both.
    ASSERT_GT(n, 0u);
    TiXmlDocument document;
    // The decompressed text has no closing NUL of its own. Building a string of n characters
    // supplies the one Parse relies on.
    document.Parse(std::string(text.data(), n).c_str());
    // The root is looked up before its child, so a missing root gives a null track and a clear
    // failure below instead of a crash.
    const TiXmlElement* track = document.FirstChildElement("KovantaPatch_V2_0")
                                    ? document.FirstChildElement("KovantaPatch_V2_0")->FirstChildElement("Track")
                                    : nullptr;
    ASSERT_NE(track, nullptr);
    EXPECT_STREQ(track->Attribute("name"), "sent");

    // A track state past the packet size is dropped, not retried until the
    // next change.
    targets.on_save_current_track_xml = [](TiXmlElement& track) {
        std::string noise;
        std::uint32_t x = 12345;
        // Pseudo-random letters from a fixed seed, the same on each run. LZF shortens only
        // repeated sequences, so this text stays large, whereas 20,000 equal letters would shrink
        // to almost nothing and fit.
        for (int i = 0; i < 20000; ++i) noise += static_cast<char>('a' + (x = x * 1103515245 + 12345) % 26);
        track.SetAttribute("noise", noise.c_str());
    };
    osc->request_state_update();
    osc->process();
    // The first frame drops the oversized state. This second one shows that the request does not
    // stay pending.
    osc->process();
    EXPECT_TRUE(collect(100ms).empty());
}

}  // namespace

namespace {

TEST_F(OscSending, CompressionStatusGoesToTheReplyAddressOnlyWhileRepliesAreOn) {
    start();
    config->set_bool("/osc/", "sendingreply", false);
    // The status is handed directly to the sender, so no process() call is needed. The same call
    // is made again below, which leaves the reply switch as the only difference.
    kvn_osc_compression_status::send(osc->sender(), "/shows/pictures/shot_0000.png", 0.5f);
    EXPECT_TRUE(collect(100ms).empty()) << "it carries a local path";
    config->set_bool("/osc/", "sendingreply", true);
    kvn_osc_compression_status::send(osc->sender(), "/shows/pictures/shot_0000.png", 0.5f);
    const auto got = collect();
    ASSERT_EQ(got.size(), 1u);
    ASSERT_EQ(got[0].messages.size(), 1u);
    const auto& status = got[0].messages[0];
    EXPECT_EQ(status.path, "/kvn/reply");
    EXPECT_EQ(status.types, "hssf");
    // Strings are collected in argument order, the fixed word before the path. The leading integer
    // is checked by its type alone.
    EXPECT_EQ(status.strings, (std::vector<std::string>{"compressionstatus", "/shows/pictures/shot_0000.png"}));
    ASSERT_EQ(status.floats.size(), 1u);
    EXPECT_FLOAT_EQ(status.floats[0], 0.5f);
}

}  // namespace
