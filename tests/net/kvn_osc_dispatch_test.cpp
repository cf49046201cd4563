// Dispatch of received messages: the routing table, bundles, and malformed
// datagrams from an outside peer.
#include <lzf.h>
#include <tinyxml.h>

#include <atomic>
#include <random>

#include "kvn_osc_test_fixture.h"
#include "net/osc/kvn_osc_incoming_queue.h"
#include "net/osc/kvn_osc_listener.h"
#include "net/osc/kvn_osc_malformed_log.h"

namespace {

using namespace std::chrono_literals;
using kvn_test::osc_fixture;

// Messages go to the running OSC object over loopback, or in one test through a listener and queue
// of the test's own, and are applied as frames are pumped. What came of them is read in three
// places: the hooks in targets add a line to calls, a probe widget keeps its set_values, and log
// holds the logged lines. A test therefore sends, pumps until an effect shows or a time has
// passed, and then compares. The malformed log is also tested alone, with a clock that the test
// moves.
constexpr const char* dispatch_slider = "/kvn/osctest/dispatch_slider";

// The hooks turn each kind of call into one line of text, so a test can compare kind, arguments
// and order in a single step.
class OscDispatch : public osc_fixture {
protected:
    void SetUp() override {
        // Comes first, since the hooks are then set on what the base fixture has prepared.
        osc_fixture::SetUp();
        targets.on_simulate_events = [this](const std::string& text) { calls.push_back("simulate " + text); };
        // Indexes four words without looking at the size, so it relies on being called with a full
        // set of four.
        targets.on_midi_timecode = [this](const std::vector<std::int32_t>& w) {
            calls.push_back("midi " + std::to_string(w[0]) + " " + std::to_string(w[1]) + " " + std::to_string(w[2]) +
                            " " + std::to_string(w[3]));
        };
        targets.on_load_showfile = [this](const std::string& path) { calls.push_back("show " + path); };
        targets.on_load_keystone_file = [this](const std::string& path) { calls.push_back("keystone " + path); };
        targets.on_tuio_message = [this](const kvn_osc_received_message& m) { calls.push_back("tuio " + m.address()); };
        targets.on_load_tracks_xml = [this](TiXmlElement& track) {
            // Attribute returns null when the name is missing, and a std::string cannot be made
            // from null.
            calls.push_back(std::string("track ") + (track.Attribute("name") ? track.Attribute("name") : ""));
        };
    }

    // Sends one message from the peer and runs frames until it was taken.
    void deliver(const char* path, const std::function<void(lo_message)>& build) {
        send_lo(path, build);
        // Pumps for a fixed time instead of waiting for an effect, because callers also check that
        // a message has none.
        pump_for(60ms);
    }

    std::vector<std::string> calls;
};

// Packs the XML with LZF, the form in which the track rows send it. The blob holds the compressed
// bytes alone, without the original length.
std::vector<char> track_blob(const std::string& xml) {
    // Short texts may not shrink, so the buffer has room to spare; lzf_compress returns 0 when its
    // output does not fit.
    std::vector<char> out(xml.size() * 2 + 16);
    const unsigned n =
        lzf_compress(xml.data(), static_cast<unsigned>(xml.size()), out.data(), static_cast<unsigned>(out.size()));
    out.resize(n);
    return out;
}

// Sends one message per row and compares the hook calls and the log. The later steps change
// settings that stay on until the test ends, so their order matters.
TEST_F(OscDispatch, TheRoutingTable) {
    start();
    kvn_test::probe_widget& widget = widget_at(dispatch_slider);
    kvn_test::probe_widget& track = widget_at("/kvn/osctest/track");
    const std::vector<char> blob = track_blob("<KovantaPatch_V2_0><Track name=\"remote\"/></KovantaPatch_V2_0>");
    using build = std::function<void(lo_message)>;
    auto strings = [](std::vector<std::string> texts) {
        // Captures the texts by value, since the row runs this after the vector passed in is gone.
        return build([texts](lo_message m) {
            for (const auto& t : texts) lo_message_add_string(m, t.c_str());
        });
    };
    auto ints = [](std::vector<int> values) {
        return build([values](lo_message m) {
            for (int v : values) lo_message_add_int32(m, v);
        });
    };
    // Near misses stand beside their matches: four integers reach the timecode hook, five do not,
    // and /kvn/midi/x is an unknown address. Other rows show that letter case does not matter in
    // load_showfile, that a leading MSGID2 is skipped, and that "100%s" is logged as plain text,
    // not used as a format.
    const struct {
        const char* path;
        build arguments;
        std::vector<std::string> calls;  // hook calls
        const char* logged;              // a log line that must appear ("" none)
    } rows[] = {
        {"/kvn/log", strings({"hello 100%s"}), {}, "hello 100%s"},
        {"/kvn/logger", strings({"counts as log"}), {}, "counts as log"},
        {"/kvn/log", ints({3}), {}, ""},
        {"/kvn/midi", ints({1, 2, 3, 4}), {"midi 1 2 3 4"}, ""},
        {"/kvn/midi",
         build([](lo_message m) {
             // The float reaches the hook as its raw 32 bits, not as a converted number: 1.0 is
             // 0x3F800000, which is 1065353216.
             lo_message_add_float(m, 1.0f);
             lo_message_add_int32(m, 2);
             lo_message_add_int32(m, 3);
             lo_message_add_int32(m, 4);
         }),
         {"midi 1065353216 2 3 4"},
         ""},
        {"/kvn/midi", ints({1, 2, 3, 4, 5}), {}, ""},
        {"/kvn/midi/x", ints({1, 2, 3, 4}), {}, "Error:could not resolve /kvn/midi/x"},
        {"/kvn/master/load_showfile",
         strings({"/shows/a.kvn"}),
         {"show /shows/a.kvn"},
         "OSC remote load of the show file /shows/a.kvn from 127.0.0.1:"},
        {"/kvn/master/LOAD_SHOWFILE", strings({"/shows/b.kvn"}), {"show /shows/b.kvn"}, ""},
        {"/kvn/master/load_showfile", ints({1}), {}, ""},
        {"/kvn/master/load_keystonefile", strings({"MSGID2", "k.xml"}), {"keystone k.xml"}, ""},
        {"/kvn/io/simulate", strings({"1 2 0.5"}), {"simulate 1 2 0.5"}, ""},
        {"/tuio/2Dcur", strings({"alive"}), {"tuio /tuio/2Dcur"}, ""},
        {"/kvn/osctest/track",
         build([&](lo_message m) {
             // liblo copies the data into the blob and again into the message, so the blob can be
             // freed at once.
             lo_blob b = lo_blob_new(static_cast<int32_t>(blob.size()), blob.data());
             lo_message_add_blob(m, b);
             lo_blob_free(b);
         }),
         {"track remote"},
         ""},
        {"/kvn/nothing/here", ints({1}), {}, "Error:could not resolve /kvn/nothing/here"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        // Both are cleared before sending, so a row sees just its own effects.
        calls.clear();
        log.clear();
        send_lo(row.path, row.arguments);
        // What the row expects, waited for on a loaded machine; a row that
        // expects nothing gets a short while to show that nothing comes.
        const auto arrived = [&] {
            return calls == row.calls && (!*row.logged || !log_lines_with(row.logged).empty());
        };
        if (row.calls.empty() && !*row.logged)
            pump_for(60ms);
        else
            pump_until(arrived);
        // Waiting stops at the first match, so a little more pumping lets a second call or log
        // line show up and fail the checks below.
        pump_for(20ms);
        EXPECT_EQ(calls, row.calls);
        if (*row.logged) {
            // One line exactly: the same message logged twice fails as well.
            EXPECT_EQ(log_lines_with(row.logged).size(), 1u);
        }
    }
    (void)track;

    // A simulated string that begins with "/" is a text command, dispatched
    // in the same frame.
    log.clear();
    // The text becomes "/kvn/osctest/dispatch_slider 0.5", so the effect is expected at the widget
    // and not in the simulate hook.
    send_lo("/kvn/io/simulate", strings({std::string(dispatch_slider) + " 0.5"}));
    ASSERT_TRUE(pump_until([&] { return !widget.set_values.empty(); }));
    EXPECT_FLOAT_EQ(widget.get_value(), 0.5f);
    // ... and nothing at all while IO events are distributed.
    config->set_bool("/osc/broadcast/", "distribute_io_events", true);
    calls.clear();
    // The same text reached the hook in the table above, so the setting alone makes the
    // difference.
    deliver("/kvn/io/simulate", strings({"1 2 0.5"}));
    EXPECT_TRUE(calls.empty());

    // Unresolved addresses are only noted while the resolver is silent.
    config->set_bool("/osc/", "silent_resolver_error", true);
    log.clear();
    send_lo("/kvn/nothing/here", ints({1}));
    // The result is not asserted here; if the line never comes, the count of 1 below fails.
    pump_until([&] { return log_count(wxLOG_Message, "could not resolve /kvn/nothing/here") > 0; });
    EXPECT_EQ(log_count(wxLOG_Error, "Error:could not resolve"), 0);
    EXPECT_EQ(log_count(wxLOG_Message, "could not resolve /kvn/nothing/here"), 1);

    // The dump names every dispatched message.
    config->set_bool("/osc/", "dump_received", true);
    log.clear();
    send_lo("/kvn/logger", strings({"dumped"}));
    pump_until([&] { return !log_lines_with("OSC:").empty(); });
    // Gives a second dump line time to appear before the lines are counted.
    pump_for(20ms);
    const auto dumped = log_lines_with("OSC:");
    ASSERT_EQ(dumped.size(), 1u);
    EXPECT_NE(dumped[0].find("/kvn/logger"), std::string::npos) << dumped[0];
}

// The clock stands still unless the test moves it, so the one-second limit can be tested to the
// millisecond.
TEST(OscMalformedLog, OneLineASecondPerSenderTheRestCounted) {
    kvn_test::temp_home home;
    kvn_test::log_recorder log;
    std::int64_t now = 5000;
    kvn_osc_malformed_log malformed([&] { return now; });
    const IpEndpointName a(0x7F000001, 4000);
    // Same address, other port: it counts as the same sender and gets no line of its own.
    const IpEndpointName a_other_port(0x7F000001, 4002);
    const IpEndpointName b(0x7F000002, 4001);
    malformed.report(a, "empty packet");
    malformed.report(a_other_port, "empty packet");
    malformed.report(b, "empty packet");
    now += 999;
    // At 999 ms after the sender's line this one is still counted silently.
    malformed.report(a, "empty packet");
    now += 1;
    // At exactly 1000 ms a line is due again. It reports 2 more, the one from the other port and
    // the one at 999 ms.
    malformed.report(a, "bad padding after address");
    EXPECT_EQ(
        log.texts(wxLOG_Message),
        (std::vector<std::string>{"IO024: Malformed OSC packet from 127.0.0.1:4000 dropped: empty packet",
                                  "IO024: Malformed OSC packet from 127.0.0.2:4001 dropped: empty packet",
                                  "IO024: Malformed OSC packet from 127.0.0.1:4000 dropped: bad padding after address "
                                  "(2 more from this sender since its last line)"}));
}

// A sender that changes its port with each packet must take one place in the table and stay under
// one limit.
TEST(OscMalformedLog, FreshSourcePortsNeitherGrowTheTableNorTheLog) {
    kvn_test::temp_home home;
    kvn_test::log_recorder log;
    std::int64_t now = 5000;
    kvn_osc_malformed_log malformed([&] { return now; });
    for (int i = 0; i < 120000; ++i) {
        // The ports run from 1024 to 61023 and are each used twice.
        malformed.report(IpEndpointName(0x7F000001, 1024 + i % 60000), "empty packet");
        // 120 steps of 100 ms make twelve seconds. The last step comes after the last report, so
        // lines fall at 0, 1000 and so on to 11000 ms, which makes 12.
        if (i % 1000 == 999) now += 100;
    }
    EXPECT_EQ(malformed.sender_count(), 1u);
    EXPECT_EQ(log.texts(wxLOG_Message).size(), 12u) << "one line a second over the twelve seconds";
}

// Fills the table, runs over it, lets it empty and fills it again, following the count of unlogged
// packets through all of it.
TEST(OscMalformedLog, SendersBeyondTheTableAreSummedUpInOneLineASecond) {
    kvn_test::temp_home home;
    kvn_test::log_recorder log;
    std::int64_t now = 5000;
    kvn_osc_malformed_log malformed([&] { return now; });
    const unsigned long limit = kvn_osc_malformed_log::sender_limit;
    auto from = [](unsigned long n) { return IpEndpointName(0x7F000000 + n + 1, 9000); };
    for (unsigned long n = 0; n < limit + 5000; ++n) malformed.report(from(n), "empty packet");
    EXPECT_EQ(malformed.sender_count(), limit);
    std::vector<std::string> lines = log.texts(wxLOG_Message);
    // One line for each sender in the table and one summary. The first packet beyond the table
    // brings the summary, hence "1 more"; the other 4999 are held back within the same second.
    ASSERT_EQ(lines.size(), limit + 1);
    EXPECT_EQ(lines.back(), "IO024: 1 more malformed OSC packets dropped from senders not logged one by one");

    // A second later the quiet senders give their places up; the summary
    // counts what went unlogged meanwhile.
    log.clear();
    now += 1000;
    malformed.report(from(limit + 9000), "empty packet");
    malformed.report(from(0), "empty packet");
    lines = log.texts(wxLOG_Message);
    ASSERT_EQ(lines.size(), 2u);
    // The address shows the sender number: 36 * 256 + 41 = 9257, which is limit + 9000 + 1 with a
    // limit of 256.
    EXPECT_EQ(lines[0], "IO024: Malformed OSC packet from 127.0.36.41:9000 dropped: empty packet");
    // Sender 0 was logged before but has lost its place, so it starts anew without a count of
    // further packets.
    EXPECT_EQ(lines[1], "IO024: Malformed OSC packet from 127.0.0.1:9000 dropped: empty packet");
    EXPECT_EQ(malformed.sender_count(), 2u);
    now += 1000;
    // Fills the table again. The two senders of the last second must have given up their places,
    // or some of these would overflow and change the total below.
    for (unsigned long n = 0; n < limit; ++n) malformed.report(from(1000 + n), "empty packet");
    log.clear();
    // Finds the table full and a summary due: the 4999 held back earlier and this one make 5000.
    malformed.report(from(5000), "empty packet");
    EXPECT_EQ(
        log.texts(wxLOG_Message),
        std::vector<std::string>{"IO024: 5000 more malformed OSC packets dropped from senders not logged one by one"});
}

// Plays the asking program by listening on the fixed port 7051 and checks the answer byte by byte.
TEST_F(OscDispatch, UniverseAnswersNumericAddressesOnPort7051) {
    start();
    int ping_socket = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in at = kvn_test::loopback_udp_socket::loopback(7051);
    // The port is fixed, so another program may hold it; the test is then skipped, since no answer
    // could be received.
    if (::bind(ping_socket, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
        ::close(ping_socket);
        GTEST_SKIP() << "port 7051 is taken";
    }
    auto ping = [&]() -> std::vector<char> {
        pollfd ready{ping_socket, POLLIN, 0};
        // Silence for 300 ms returns an empty vector, which the later checks take as no answer.
        if (::poll(&ready, 1, 300) <= 0) return {};
        std::vector<char> bytes(1024);
        bytes.resize(
            static_cast<std::size_t>(std::max<ssize_t>(0, ::recv(ping_socket, bytes.data(), bytes.size(), 0))));
        return bytes;
    };
    deliver("/kvn/universe", [](lo_message m) { lo_message_add_string(m, "127.0.0.1"); });
    const std::vector<char> answer = ping();
    // A bundle with the time tag 1, meaning at once, and one element of 0x18 = 24 bytes: the
    // 18-character address padded to 20, then an empty type tag string padded to 4.
    const char expected[] = "#bundle\0\0\0\0\0\0\0\0\1\0\0\0\x18/kvn/universe/ping\0\0,\0\0\0";
    // Subtracts 1 to leave out the terminator the compiler adds to the literal; the zeros inside
    // belong to the packet.
    EXPECT_EQ(answer, std::vector<char>(expected, expected + sizeof expected - 1));

    deliver("/kvn/universe", [](lo_message m) {
        lo_message_add_string(m, "127.0.0.1");
        lo_message_add_string(m, "again");
    });
    EXPECT_TRUE(ping().empty()) << "two arguments: no answer";
    deliver("/kvn/universe", [](lo_message m) { lo_message_add_string(m, "localhost"); });
    EXPECT_TRUE(ping().empty()) << "names are not looked up";
    ::close(ping_socket);
}

// Checks the order of nested elements first, then a bundle too large for a single ordinary network
// frame.
TEST_F(OscDispatch, BundlesAreWalkedInOrderAtOnceWhateverTheirTimeTags) {
    start();
    kvn_test::probe_widget& widget = widget_at(dispatch_slider);
    // A bundle due in an hour holding a value and a nested bundle with two.
    lo_timetag later;
    lo_timetag_now(&later);
    // If the time tag were obeyed, none of the values would arrive within the wait.
    later.sec += 3600;
    lo_bundle outer = lo_bundle_new(later);
    lo_bundle inner = lo_bundle_new(later);
    for (float v : {0.1f, 0.2f, 0.3f}) {
        lo_message m = lo_message_new();
        lo_message_add_float(m, v);
        // 0.1 goes into the outer bundle and the other two into the inner one, which is added
        // after it, so walking in order gives 0.1, 0.2, 0.3.
        if (v < 0.15f)
            lo_bundle_add_message(outer, dispatch_slider, m);
        else
            lo_bundle_add_message(inner, dispatch_slider, m);
    }
    lo_bundle_add_bundle(outer, inner);
    std::size_t size = lo_bundle_length(outer);
    std::vector<char> bytes(size);
    lo_bundle_serialise(outer, bytes.data(), &size);
    // Frees the nested bundle and the messages too, so they must not be freed one by one.
    lo_bundle_free_recursive(outer);
    send_raw(bytes);
    ASSERT_TRUE(pump_until([&] { return widget.set_values.size() == 3; }));
    EXPECT_EQ(widget.set_values, (std::vector<float>{0.1f, 0.2f, 0.3f}));

    // A 20,000-byte bundle arrives whole: 500 messages of 40 bytes.
    widget.set_values.clear();
    lo_timetag now;
    lo_timetag_now(&now);
    lo_bundle big = lo_bundle_new(now);
    for (int i = 1; i <= 500; ++i) {
        lo_message m = lo_message_new();
        // The values rise to exactly 1.0 at the last message, so the final check shows that the
        // end of the bundle was applied.
        lo_message_add_float(m, i / 500.0f);
        lo_bundle_add_message(big, dispatch_slider, m);
    }
    size = lo_bundle_length(big);
    bytes.assign(size, 0);
    lo_bundle_serialise(big, bytes.data(), &size);
    lo_bundle_free_recursive(big);
    // An element is 4 bytes of size and 40 of message, so the bundle has 16 + 500 * 44 = 22,016
    // bytes.
    ASSERT_GE(bytes.size(), 20000u);
    send_raw(bytes);
    ASSERT_TRUE(pump_until([&] { return widget.set_values.size() == 500; }));
    EXPECT_FLOAT_EQ(widget.set_values.back(), 1.0f);
}

// Takes a std::string so that zeros inside the text are kept; the rows use s literals, which carry
// their length.
std::vector<char> bytes_of(const std::string& text) { return std::vector<char>(text.begin(), text.end()); }

// Sends a bad datagram and then a good one in each row, and expects one log line and one working
// widget.
TEST_F(OscDispatch, MalformedDatagramsAreLoggedWithTheirSenderAndTheNextGoodOneApplies) {
    // A second passes between the rows: one line a second per sender address.
    std::atomic<std::int64_t> now{5000};
    kvn_osc::options options;
    options.now_ms = [&] { return now.load(); };
    start(options);
    kvn_test::probe_widget& widget = widget_at(dispatch_slider);
    using namespace std::string_literals;
    // Rows break one rule at a time. The T tags carry no data, so four of them leave nothing where
    // 16 bytes are needed; the bundle element claims 32 bytes where 12 follow. Of the two garbage
    // sizes 65,507 fails the multiple-of-four rule, while 65,504 passes it and fails for want of a
    // zero byte to end the address.
    const struct {
        const char* what;
        std::vector<char> bytes;
        const char* reason;
    } rows[] = {
        {"empty", {}, "empty packet"},
        {"truncated", bytes_of("/kvn/a\0\0,f\0\0"s), "argument past the end"},
        {"bad padding", bytes_of("/kvn/a\0x,\0\0\0"s), "bad padding after address"},
        {"no comma", bytes_of("/kvn/a\0\0i\0\0\0\0\0\0\1"s), "no type tag string"},
        {"unknown tag", bytes_of("/kvn/a\0\0,q\0\0\0\0\0\1"s), "unknown type tag 'q'"},
        {"blob past the end", bytes_of("/kvn/a\0\0,b\0\0\0\0\0\x10xxxx"s), "blob past the end"},
        {"element past the end", bytes_of("#bundle\0\0\0\0\0\0\0\0\1\0\0\0\x20/kvn/a\0\0,\0\0\0"s),
         "bundle element past the end"},
        {"midi with T tags", bytes_of("/kvn/midi\0\0\0,TTTT\0\0\0"s), "/kvn/midi arguments shorter than four integers"},
        {"unclosed array", bytes_of("/kvn/a\0\0,[i\0\0\0\0\1"s), "unbalanced array tags"},
        {"odd size", bytes_of("/kvn/a\0"s), "size not a multiple of four"},
        {"65,507 garbage bytes", std::vector<char>(65507, '\x7f'), "size not a multiple of four"},
        {"65,504 garbage bytes", std::vector<char>(65504, '\x7f'), "address not terminated"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        log.clear();
        widget.set_values.clear();
        now += 1000;
        // A new socket per row gives the log line a port that belongs to this row.
        kvn_test::loopback_udp_socket from;
        from.send_to(port(), row.bytes);
        lo_message m = lo_message_new();
        lo_message_add_float(m, 0.5f);
        // Sent from the same socket after the bad one. Once its value shows, the bad datagram
        // ahead of it has been dealt with and its log line can be checked.
        from.send_to(port(), kvn_test::serialise(m, dispatch_slider));
        lo_message_free(m);
        ASSERT_TRUE(pump_until([&] { return !widget.set_values.empty(); }));
        const std::string line =
            "IO024: Malformed OSC packet from 127.0.0.1:" + std::to_string(from.port()) + " dropped: " + row.reason;
        // Compares the whole line, so a second line or an added count of further packets fails
        // too.
        EXPECT_EQ(log_lines_with("IO024:"), std::vector<std::string>{line});
    }
}

// Separates the check from the dispatch, so the test knows for each datagram whether it was
// refused and can hold the widget's values against that.
TEST_F(OscDispatch, SeededMutationsOfValidDatagramsChangeNothingWhenRefused) {
    start();
    kvn_test::probe_widget& widget = widget_at(dispatch_slider);
    // Valid datagrams: a value with a message id, a bundle of two values
    // and a nested bundle, an "info" query.
    std::vector<std::vector<char>> valid;
    {
        lo_message m = lo_message_new();
        lo_message_add_string(m, "MSGID3");
        lo_message_add_float(m, 0.5f);
        lo_message_add_int32(m, 7);
        valid.push_back(kvn_test::serialise(m, dispatch_slider));
        lo_message_free(m);
        lo_message q = lo_message_new();
        lo_message_add_string(q, "info");
        valid.push_back(kvn_test::serialise(q, dispatch_slider));
        lo_message_free(q);
        lo_bundle inner = lo_bundle_new(LO_TT_IMMEDIATE);
        lo_message a = lo_message_new();
        lo_message_add_float(a, 0.25f);
        lo_bundle_add_message(inner, dispatch_slider, a);
        lo_bundle outer = lo_bundle_new(LO_TT_IMMEDIATE);
        lo_message b = lo_message_new();
        lo_message_add_double(b, 0.75);
        lo_bundle_add_message(outer, dispatch_slider, b);
        lo_bundle_add_bundle(outer, inner);
        std::size_t size = lo_bundle_length(outer);
        std::vector<char> bytes(size);
        lo_bundle_serialise(outer, bytes.data(), &size);
        // Frees both bundles with their messages a and b; the two plain messages before them were
        // freed by hand.
        lo_bundle_free_recursive(outer);
        valid.push_back(bytes);
    }
    // The listener's check in front of a queue of the test's own; what
    // passes goes on to the program's dispatch.
    kvn_osc_incoming_queue checked;
    kvn_osc_malformed_log malformed;
    OscListener listener(checked, malformed);
    const IpEndpointName peer_end(0x7F000001, 4000);
    std::mt19937 random(20261215);
    int refused = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<char> mutated = valid[random() % valid.size()];
        switch (random() % 4) {
            // Cuts to a shorter length, possibly to nothing.
            case 0: mutated.resize(random() % mutated.size()); break;
            // Inserts four equal bytes, which keeps the size a multiple of four, so the datagram
            // gets past the size check and the fault must be found further in.
            case 1: mutated.insert(mutated.begin() + random() % mutated.size(), 4, static_cast<char>(random())); break;
            default:
                // Cases 2 and 3 both land here, so about half of the rounds change one to three
                // bytes in place.
                for (int flips = 1 + static_cast<int>(random() % 3); flips > 0; --flips)
                    mutated[random() % mutated.size()] = static_cast<char>(random());
        }
        const std::vector<float> before = widget.set_values;
        // Runs the check in the test's own thread, so the outcome is in the queue on return and no
        // waiting is needed.
        listener.ProcessPacket(mutated.data(), static_cast<int>(mutated.size()), peer_end);
        std::deque<kvn_osc_received_packet> passed = checked.take_all();
        for (const kvn_osc_received_packet& packet : passed)
            osc->enqueue_packet(packet.bytes.data(), packet.bytes.size(), packet.sender);
        // Runs after a refusal as well, so a change from anything left waiting would show in the
        // comparison.
        osc->process();
        // An empty queue means that the check refused the datagram. One that passed may change the
        // widget, so its values are not compared.
        if (passed.empty()) {
            ++refused;
            ASSERT_EQ(widget.set_values, before) << "a refused datagram changed the widget (round " << round << ")";
        }
    }
    EXPECT_GT(refused, 1000) << "the mutations mostly break the datagrams";
}

// Sends the mutants over the real socket, from receiving to dispatch, and asks just that a good
// message still gets through at the end.
TEST_F(OscDispatch, SeededMutationsNeverStopTheRoad) {
    start();
    kvn_test::probe_widget& widget = widget_at(dispatch_slider);
    lo_message m = lo_message_new();
    lo_message_add_string(m, "MSGID1");
    lo_message_add_float(m, 0.5f);
    lo_message_add_int64(m, 7);
    lo_blob b = lo_blob_new(5, "abcde");
    lo_message_add_blob(m, b);
    lo_blob_free(b);
    const std::vector<char> good = kvn_test::serialise(m, dispatch_slider);
    lo_message_free(m);
    std::mt19937 random(20261214);
    for (int round = 0; round < 2000; ++round) {
        std::vector<char> mutated = good;
        const int flips = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < flips; ++i) mutated[random() % mutated.size()] = static_cast<char>(random());
        if (random() % 4 == 0) mutated.resize(random() % mutated.size());
        send_raw(mutated);
        // Takes packets in now and then, not per round, so that many of them wait together.
        if (round % 100 == 0) osc->process();
    }
    // Drops the values set by mutants so far; those still waiting may add more before the last
    // message is applied.
    widget.set_values.clear();
    lo_message last = lo_message_new();
    lo_message_add_float(last, 0.25f);
    send_raw(kvn_test::serialise(last, dispatch_slider));
    lo_message_free(last);
    // Looks at the newest value for that reason. 0.25 is exact in binary, so plain equality works.
    ASSERT_TRUE(pump_until([&] { return !widget.set_values.empty() && widget.set_values.back() == 0.25f; }));
    // The senders share one address, and two lines allow for a run that lasts past a second.
    EXPECT_LE(log_lines_with("IO024:").size(), 2u) << "one line a second for the one sender";
}

}  // namespace

namespace {

// A track received while no track is active makes the track manager throw
// "Null pointer"; the packet is dropped and the next one applies.
TEST_F(OscDispatch, ATrackLoadThatThrowsDropsItsPacketAndTheNextPacketApplies) {
    start();
    kvn_test::probe_widget& widget = widget_at(dispatch_slider);
    // Called for its effect: the track address must resolve for the blob to reach the hook.
    widget_at("/kvn/osctest/track");
    int loads = 0;
    // Replaces the recording hook from SetUp with one that counts and then throws, so the
    // exception leaves from inside the dispatch.
    targets.on_load_tracks_xml = [&](TiXmlElement&) {
        ++loads;
        throw std::runtime_error("Null pointer");
    };
    const std::vector<char> blob = track_blob("<KovantaPatch_V2_0><Track/></KovantaPatch_V2_0>");
    send_lo("/kvn/osctest/track", [&](lo_message m) {
        lo_blob b = lo_blob_new(static_cast<int32_t>(blob.size()), blob.data());
        lo_message_add_blob(m, b);
        lo_blob_free(b);
    });
    // Sent before any pumping, so both packets can be waiting in the same frame when the first one
    // throws.
    send_lo(dispatch_slider, [](lo_message m) { lo_message_add_float(m, 0.25f); });
    ASSERT_TRUE(pump_until([&] { return !widget.set_values.empty(); }));
    // The packet that threw is gone and is not tried again in later frames.
    EXPECT_EQ(loads, 1);
    EXPECT_FLOAT_EQ(widget.set_values.back(), 0.25f);
}

}  // namespace
