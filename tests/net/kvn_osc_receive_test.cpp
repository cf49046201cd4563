// The receive road over 127.0.0.1: a datagram from an outside peer reaches
// its widget at the next pump, "info" answers byte for byte on the reply
// port, bursts arrive whole and in order, and the receive thread and the
// queue come and go cleanly.
#include <cstring>

#include "kvn_osc_test_fixture.h"

namespace {

using namespace std::chrono_literals;
using kvn_test::osc_fixture;

constexpr const char* receive_slider = "/kvn/osctest/receive_slider";

class OscReceive : public osc_fixture {};

// One widget serves all the rows, so a row can only be judged after the record of the one before
// it has been cleared.
TEST_F(OscReceive, NumbersOfEveryKindReachTheWidgetAtTheNextPump) {
    start();
    kvn_test::probe_widget& widget = widget_at(receive_slider);
    const struct {
        const char* kind;
        std::function<void(lo_message)> build;
        float value;
    } rows[] = {
        {"int32", [](lo_message m) { lo_message_add_int32(m, 1); }, 1.0f},
        {"int64", [](lo_message m) { lo_message_add_int64(m, 0); }, 0.0f},
        {"float", [](lo_message m) { lo_message_add_float(m, 0.25f); }, 0.25f},
        {"double", [](lo_message m) { lo_message_add_double(m, 0.75); }, 0.75f},
        {"id then value",
         [](lo_message m) {
             // The id comes first and must be skipped: the widget has to end at 0.3, the second
             // argument.
             lo_message_add_string(m, "MSGID5");
             lo_message_add_float(m, 0.3f);
         },
         0.3f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kind);
        // Without this the wait below would return at once on the previous row's value, before the
        // new packet had been handled.
        widget.set_values.clear();
        send_lo(receive_slider, row.build);
        ASSERT_TRUE(pump_until([&] { return !widget.set_values.empty(); }));
        EXPECT_FLOAT_EQ(widget.get_value(), row.value);
    }
    // "MSGIDx" is no id: it is the command, a string the widget declines.
    widget.set_values.clear();
    send_lo(receive_slider, [](lo_message m) {
        lo_message_add_string(m, "MSGIDx");
        lo_message_add_float(m, 0.9f);
    });
    // A declined message leaves no value to wait for, so the log line serves as the sign that the
    // packet has been handled. Only after that does an empty set_values mean anything.
    ASSERT_TRUE(pump_until([&] { return log_count(wxLOG_Error, "Error:could not handle unknown command to ") == 1; }));
    EXPECT_TRUE(widget.set_values.empty());
}

// The reply as the controller receives it.
std::vector<char> expected_info_reply(const std::string& id, const std::string& address, std::uint64_t clock,
                                      float value) {
    // The message is built first and wrapped last, because the bundle header carries its length.
    // The bytes are put together by hand rather than with liblo, so the comparison does not lean
    // on the library that sent the request.
    std::vector<char> message;
    auto put_string = [&](const std::string& text) {
        message.insert(message.end(), text.begin(), text.end());
        // The do-while writes at least one NUL even when the text already ends on a multiple of
        // four: ",shf" takes 8 bytes, "/kvn/reply" takes 12. It pads by the size of the whole
        // message, which works because each field before a string also ends on a multiple of four.
        do message.push_back('\0');
        while (message.size() % 4 != 0);
    };
    // Writes the low bytes of v, highest first, which is OSC's big-endian order whatever the host
    // uses.
    auto put_be = [&](std::uint64_t v, int bytes) {
        for (int i = bytes - 1; i >= 0; --i) message.push_back(static_cast<char>(v >> (8 * i)));
    };
    put_string("/kvn/reply");
    put_string(id.empty() ? ",shf" : ",sshf");
    if (!id.empty()) put_string(id);
    put_string(address);
    // The time argument keeps only the low 32 bits of the clock, sign-extended to 64. For
    // 0x180000005 that is 0x80000005, sent as 0xFFFFFFFF80000005.
    put_be(static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(clock))), 8);
    std::uint32_t bits = 0;
    // Copies the float's bit pattern instead of converting its value: 0.25f becomes 0x3E800000.
    std::memcpy(&bits, &value, 4);
    put_be(bits, 4);
    std::vector<char> bundle{'#', 'b', 'u', 'n', 'd', 'l', 'e', '\0'};
    // The time tag carries all 64 bits of the clock, unlike the argument above: 00 00 00 01 80 00
    // 00 05.
    for (int i = 7; i >= 0; --i) bundle.push_back(static_cast<char>(clock >> (8 * i)));
    // Length of the one element that follows. Without an id it is 12 + 8 + 28 + 8 + 4 = 60 bytes,
    // and an id such as "MSGID3" adds 8.
    for (int i = 3; i >= 0; --i) bundle.push_back(static_cast<char>(message.size() >> (8 * i)));
    bundle.insert(bundle.end(), message.begin(), message.end());
    return bundle;
}

TEST_F(OscReceive, InfoIsAnsweredByteForByteOnlyWhileRepliesAreOn) {
    const std::uint64_t clock = 0x180000005ULL;  // low 32 bits negative as int32
    kvn_shell::set_engine_time(static_cast<double>(clock));
    start();
    kvn_test::probe_widget& widget = widget_at(receive_slider);
    widget.setValue(0.25f);

    send_lo(receive_slider, [](lo_message m) { lo_message_add_string(m, "info"); });
    // There is no event to wait for when silence is expected, so this pumps for a fixed time. The
    // request has to be used up here: if it were still queued when replies are switched on, its
    // answer would be taken for that of the first loop round.
    pump_for(200ms);
    EXPECT_FALSE(replies.receive(100ms).has_value()) << "sendingreply is off";

    config->set_bool("/osc/", "sendingreply", true);
    // The empty id stands for a request without one, whose reply must leave the id string out
    // altogether rather than send it empty.
    for (const std::string id : {"MSGID3", ""}) {
        SCOPED_TRACE(id);
        send_lo(receive_slider, [&](lo_message m) {
            if (!id.empty()) lo_message_add_string(m, id.c_str());
            lo_message_add_string(m, "info");
        });
        std::optional<std::vector<char>> reply;
        // The lambda both stores the packet and tests for it. The 1 ms wait is short so that
        // pumping goes on between tries.
        pump_until([&] { return (reply = replies.receive(1ms)).has_value(); });
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(*reply, expected_info_reply(id, receive_slider, clock, 0.25f));
    }
}

TEST_F(OscReceive, ABurstArrivesWholeAndInOrder) {
    start();
    kvn_test::probe_widget& widget = widget_at(receive_slider);
    constexpr int count = 10000;
    // Sending runs on its own thread so that packets keep coming in while this one sleeps between
    // frames.
    std::thread sender([&] {
        // 10,000 messages spread over about a second.
        for (int i = 1; i <= count; ++i) {
            // Each message has its own rising value, 0.0001 up to 1.0, so a lost, doubled or
            // swapped one shows up at its index.
            send_lo(receive_slider, [&](lo_message m) { lo_message_add_float(m, static_cast<float>(i) / count); });
            // 100 pauses of 10 ms make up the second. A 33 ms frame therefore finds roughly three
            // batches, some 300 messages, waiting.
            if (i % 100 == 0) std::this_thread::sleep_for(10ms);
        }
    });
    // Frames at about 30 per second.
    const auto until = std::chrono::steady_clock::now() + 10s;
    // The deadline ends the loop if a message is lost, since the count would then never be
    // reached.
    while (widget.set_values.size() < count && std::chrono::steady_clock::now() < until) {
        osc->process();
        std::this_thread::sleep_for(33ms);
    }
    // Join before the assertions: a failed ASSERT returns from the test, and destroying a thread
    // that is still joinable ends the whole program.
    sender.join();
    osc->process();
    ASSERT_EQ(widget.set_values.size(), static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) ASSERT_FLOAT_EQ(widget.set_values[i], static_cast<float>(i + 1) / count) << i;
}

TEST_F(OscReceive, PastTheQueueBoundDropsAreCountedExactly) {
    lo_message m = lo_message_new();
    lo_message_add_float(m, 0.5f);
    const std::vector<char> packet = kvn_test::serialise(m, receive_slider);
    lo_message_free(m);
    kvn_osc::options options;
    // The bound counts bytes, not packets, so it is set to the size of exactly ten of this packet.
    options.queue_byte_bound = 10 * packet.size();
    start(options);
    kvn_test::probe_widget& widget = widget_at(receive_slider);
    // Packets go straight into the queue, with no socket that could lose some and no process() in
    // between to make room. Of 17, 10 fit and 7 are dropped.
    for (int i = 0; i < 17; ++i) osc->enqueue_packet(packet.data(), packet.size(), IpEndpointName());
    osc->process();
    EXPECT_EQ(widget.set_values.size(), 10u);
    EXPECT_EQ(log_lines_with("IO025:"), std::vector<std::string>{"IO025: OSC input queue full, dropped 7 packets"});
    osc->process();
    EXPECT_EQ(log_lines_with("IO025:").size(), 1u) << "nothing new to report";
}

TEST_F(OscReceive, APortInUseIsReportedOnceAndTheRestWorks) {
    start();
    const int taken = port();
    // Points the configuration at the port the fixture's own instance already holds, so the second
    // instance must fail to bind it.
    config->set_int("/osc/receiving/", "port", taken);
    kvn_osc second(targets, *config);
    EXPECT_FALSE(second.receive_port().has_value());
    const auto errors = log_lines_with("OSC init error: ");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("(Port already in use?)"), std::string::npos) << errors[0];

    // Queued text commands still work without a receive thread.
    kvn_test::probe_widget& widget = widget_at(receive_slider);
    second.parse_text_command(std::string(receive_slider) + " 0.5\n");
    // It is the second instance that must be pumped, as the command sits in its queue and not in
    // that of the fixture's osc.
    second.process();
    EXPECT_FLOAT_EQ(widget.get_value(), 0.5f);
}

TEST_F(OscReceive, UniverseShowControlListensOnPort7000WhenReceiveIsOff) {
    config->set_bool("/osc/", "receive", false);
    config->set_bool("/osc/", "receive_universe_showcontrol", true);
    start();
    if (!osc->receive_port()) GTEST_SKIP() << "port 7000 is taken on this machine";
    EXPECT_EQ(port(), 7000);
    EXPECT_EQ(log_lines_with("Started listening to UNIVERSE Show Control on port 7000").size(), 1u);
}

TEST_F(OscReceive, TeardownWithQueuedPacketsAndRunningThreads) {
    for (int round = 0; round < 3; ++round) {
        start();
        widget_at(receive_slider);
        std::atomic<bool> stop{false};
        // The port is read once, here in the capture, so the thread need not ask the fixture for
        // it while osc is being destroyed.
        std::thread sender([&, target = port()] {
            kvn_test::loopback_udp_socket s;
            lo_message m = lo_message_new();
            lo_message_add_float(m, 0.5f);
            const auto bytes = kvn_test::serialise(m, receive_slider);
            lo_message_free(m);
            while (!stop) s.send_to(target, bytes);
        });
        std::this_thread::sleep_for(20ms);
        osc->process();
        std::this_thread::sleep_for(20ms);
        osc.reset();  // packets still queued, the sender still sending
        // Stopping only after the reset keeps packets arriving during the teardown. The join must
        // come before the end of the round, because the thread refers to the local stop flag.
        stop = true;
        sender.join();
    }
}

TEST_F(OscReceive, NothingIsDispatchedWhileShuttingDownOrWithReceivingOff) {
    start();
    kvn_test::probe_widget& widget = widget_at(receive_slider);
    kvn_shell::set_shutting_down(true);
    osc->parse_text_command(std::string(receive_slider) + " 0.5");
    osc->process();
    // The flag belongs to kvn_shell and not to this fixture's osc, so it is put back before
    // anything is checked.
    kvn_shell::set_shutting_down(false);
    EXPECT_TRUE(widget.set_values.empty());

    config->set_bool("/osc/", "receive", false);
    osc->parse_text_command(std::string(receive_slider) + " 0.5");
    osc->process();
    EXPECT_TRUE(widget.set_values.empty());
    config->set_bool("/osc/rs232/", "receive_osc_rs232", true);  // any road lets messages through
    osc->parse_text_command(std::string(receive_slider) + " 0.5");
    osc->process();
    // Exactly one value: the two commands refused earlier were discarded, not kept until receiving
    // was allowed again.
    EXPECT_EQ(widget.set_values.size(), 1u);
}

}  // namespace
