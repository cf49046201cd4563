// The kvn object: its properties, the last input values with and without
// values and receivers, DMX and MIDI out, OSC bundles read back on a UDP
// socket of 127.0.0.1, screenshot requests, the projector link against an
// absent projector, and widget proxies.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <osc/OscReceivedElements.h>

#include <string>
#include <vector>

#include "foundation/config/kvn_settings.h"
#include "io/kvn_iodmx.h"
#include "io/kvn_iomidi.h"
#include "io/midi/kvn_fake_midi_port.h"
#include "io/midi/kvn_midi_test_targets.h"
#include "net/osc/kvn_osc_packet_buffers.h"
#include "net/osc/kvn_osc_sender.h"
#include "script/kvn_script_test_fixture.h"

namespace {

using kvn_script_test::script_test;

// Checks what a script reads and sends through kvn against receivers, log and program services
// that the test can inspect.
class ScriptKvn : public script_test {
protected:
    // Value and raw value are the same, so a test does not depend on which of the two is read.
    kvn_io_event event(float value) {
        kvn_io_event made;
        made.value = value;
        made.raw_value = value;
        return made;
    }
};

TEST_F(ScriptKvn, PropertiesReadTheProgramsSizesAndClock) {
    kvn_shell::set_canvas_size(800, 600);
    kvn_shell::set_engine_time(5000000000.0 + 0.7);
    // The counter restarts at 100, not 0, so the one advance that follows gives the 101 expected
    // below.
    kvn_shell::reset_frame_counter();
    kvn_shell::advance_frame_counter();
    EXPECT_EQ(run("[kvn.width, kvn.height, kvn.outwidth, kvn.outheight, kvn.framecounter].join(' ')"),
              "800 600 1280 720 101");
    // Cut to 32 bits.
    EXPECT_EQ(run("kvn.millis"), std::to_string(static_cast<double>(static_cast<std::int32_t>(5000000000LL))));
    EXPECT_EQ(run("kvn.javascript_last_error"), "No error");
    // The canvas size belongs to the whole process, so it is put back for the tests that follow.
    kvn_shell::set_canvas_size(0, 0);
}

TEST_F(ScriptKvn, InputsGiveTheLastValueOrZero) {
    EXPECT_EQ(run("kvn.dmx(1) + kvn.midi(0, 7) + kvn.keyboard(1, 2)"), "0.000000");  // no receivers
    kvn_io_test::test_receiver& dmx = receiver("dmx");
    kvn_io_test::test_receiver& midi = receiver("midi");
    kvn_io_test::test_receiver& keyboard = receiver("keyboard");
    // 255 / 256 is 0.99609375, which the six decimals of the answer round to 0.996094.
    dmx.post_event(0, 5, event(255.0f / 256.0f));
    midi.post_event(0, 7, event(0.5f));
    keyboard.post_event(1, 2, event(1.0f));
    // Posted events become readable as last values only once the receivers have processed them.
    receivers->process_all_receivers();
    EXPECT_EQ(run("kvn.dmx(5)"), "0.996094");
    EXPECT_EQ(run("kvn.dmx(6)"), "0.000000");
    EXPECT_EQ(run("kvn.midi(0, 7)"), "0.500000");
    // The two keys are not interchangeable: 7, 0 is another pair and has no value yet.
    EXPECT_EQ(run("kvn.midi(7, 0)"), "0.000000");
    EXPECT_EQ(run("kvn.keyboard(1, 2)"), "1.000000");
}

TEST_F(ScriptKvn, SendsDmxAndMidiThroughTheirReceivers) {
    EXPECT_EQ(run("kvn.send_dmx(0, 1)"), "[false]");  // no receiver, nothing reported
    EXPECT_EQ(run("kvn.send_midi(1, 7, 0.5)"), "[false]");
    kvn_io_test::test_receiver& dmx = receiver("dmx");
    kvn_io_test::test_receiver& midi = receiver("midi");
    EXPECT_EQ(run("kvn.send_dmx(0, 1)"), "[true]");
    EXPECT_EQ(run("kvn.send_midi(1, 7, 0.25)"), "[true]");
    // The script's channel arrives as the second key, with 0 as the first; a MIDI call passes both
    // of its keys through.
    EXPECT_EQ(dmx.sent, (std::vector<kvn_io_test::test_receiver::record>{{0, 0, 1.0f}}));
    EXPECT_EQ(midi.sent, (std::vector<kvn_io_test::test_receiver::record>{{1, 7, 0.25f}}));
    EXPECT_TRUE(log.texts(wxLOG_Error).empty());
}

TEST_F(ScriptKvn, TheProgramsReceiversSendOrReportWhatTheyRefuse) {
    // Written before the receiver is constructed, so that it starts with Art-Net already switched
    // off.
    config_store->set_bool("/io/dmx/artnet/", "open_artnet", false);
    kvn_iodmx dmx(*receivers, [] { return false; });
    kvn_midi_test::fake_midi_port port;
    kvn_midi_test::recording_targets targets;
    kvn_iomidi midi(*receivers, port, targets);
    EXPECT_EQ(run("kvn.send_dmx(0, 1)"), "[true]");
    // Scripts send 0 to 1 and the universe holds bytes, so 1 becomes 255.
    EXPECT_EQ(dmx.output_universe(0)[0], 255);
    // 255 is refused, not scaled: a script must not pass raw DMX bytes.
    EXPECT_EQ(run("kvn.send_dmx(0, 255)"), "[false]");
    // Channels count from 0 here, so 511 is the last; the error text counts them from 1 to 512.
    EXPECT_EQ(run("kvn.send_dmx(512, 0)"), "[false]");
    EXPECT_EQ(run("kvn.send_midi(0, 7, 0.5)"), "[false]");
    EXPECT_EQ(log.texts(wxLOG_Error), (std::vector<std::string>{"Error:Send DMX: value out of range [ 0..1 ]",
                                                                "Error:Send DMX: second index out of range [ 1..512 ]",
                                                                "Error:Send MIDI: No Midi Out Device"}));
}

TEST_F(ScriptKvn, AsksForScreenshotsUnderTheScriptsNameOrOneOfTheFrame) {
    kvn_shell::reset_frame_counter();
    // From the start at 100, 1134 steps lead to frame 1234, the number in the default file name.
    for (int i = 0; i < 1134; ++i) kvn_shell::advance_frame_counter();
    run("kvn.makescreenshot(''); kvn.makescreenshot('/etc/passwd'); kvn.makesectionscreenshot('part', 1, 2, 3, 4)");
    ASSERT_EQ(program.screenshots.size(), 3u);
    EXPECT_EQ(program.screenshots[0].first, "kvn_jsscreenshot_1234.png");
    // A whole screenshot is asked for with four zeros in place of a section.
    EXPECT_EQ(program.screenshots[0].second, (std::array<int, 4>{0, 0, 0, 0}));
    // The name goes as given; the master output keeps it to its folder.
    EXPECT_EQ(program.screenshots[1].first, "/etc/passwd");
    EXPECT_EQ(program.screenshots[2].first, "part");
    EXPECT_EQ(program.screenshots[2].second, (std::array<int, 4>{1, 2, 3, 4}));
}

TEST_F(ScriptKvn, ProjectorLinkRefusesUnknownWordsAndFailsOnAClosedPort) {
    EXPECT_EQ(run("kvn.pjlink('standby', '127.0.0.1', '')"), "[false]");
    // The unknown word is refused before a connection is tried, so nothing is logged.
    EXPECT_TRUE(log.texts(wxLOG_Message).empty());
    // Nothing listens on 127.0.0.43's projector port.
    EXPECT_EQ(run("kvn.pjlink('ON', '127.0.0.43', 'secret')"), "[false]");
    bool reported = false;
    // One of the messages has to report the failed connection, and the password may appear in none
    // of them.
    for (const std::string& text : log.texts(wxLOG_Message)) {
        reported = reported || text.find("could not connect") != std::string::npos;
        EXPECT_EQ(text.find("secret"), std::string::npos) << text;
    }
    EXPECT_TRUE(reported);
}

TEST_F(ScriptKvn, WidgetProxiesFollowLiveUnknownAndDeletedWidgets) {
    widget("/kvn/live", 0.25f);
    EXPECT_EQ(run("var w = kvn.widget('/kvn/live'); [w.isvalid(), w.getValue()].join(' ')"), "true 0.25");
    // An unknown widget gives -1 and an empty string; the brackets make the empty string visible
    // in the result.
    EXPECT_EQ(run("var u = kvn.widget('/kvn/unknown'); [u.isvalid(), u.getValue(), '[' + u.getStringValue() + ']']"
                  ".join(' ')"),
              "false -1 []");
    // A proxy kept in a context after its widget went answers neutrally.
    const std::int32_t context = engine->new_program_context();
    ASSERT_FALSE(engine->evaluate(context, "var kept = kvn.widget('/kvn/live')").failed);
    // Deletes the widget while the proxy stays alive in its context.
    widgets.clear();
    // If one of the setters threw, the evaluation would end there and never reach the joined
    // answers.
    EXPECT_EQ(engine
                  ->evaluate(context,
                             "kept.setValue(1); kept.animate(0, 1, 10, 0, 1); kept.setStringValue('x');"
                             "[kept.isvalid(), kept.getValue()].join(' ')")
                  .text,
              "false -1");
}

// A UDP socket on 127.0.0.1 at a port of the system's choosing.
class udp_listener {
public:
    // address starts zeroed, so port 0 goes to bind() and the system picks a free one.
    // getsockname() then writes the chosen port into address, and so must come after bind().
    udp_listener() {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~udp_listener() { ::close(fd_); }
    // A copy would close the same descriptor a second time.
    udp_listener(const udp_listener&) = delete;
    udp_listener& operator=(const udp_listener&) = delete;
    int port() const { return port_; }
    // The next datagram, empty after timeout_ms without one.
    std::vector<char> receive(int timeout_ms) {
        pollfd wait{fd_, POLLIN, 0};
        // Covers the time-out (0) and an error (-1) alike; both give an empty result.
        if (::poll(&wait, 1, timeout_ms) <= 0) return {};
        // Larger than any UDP payload over IPv4, so no datagram is cut.
        std::vector<char> bytes(65536);
        const ssize_t got = ::recv(fd_, bytes.data(), bytes.size(), 0);
        // recv() gives -1 on failure, which must not reach resize() as a huge unsigned size.
        bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        return bytes;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

class ScriptSendOsc : public script_test {
protected:
    void SetUp() override {
        script_test::SetUp();
        program.sender = &sender;
        // Kept as text because it is pasted into the script source of each call.
        port = std::to_string(listener.port());
    }
    void TearDown() override {
        // sender is a member of this class and is destroyed before the base's members, so program
        // must not keep pointing to it.
        program.sender = nullptr;
        script_test::TearDown();
    }
    // The call with "127.0.0.1" and the listener's port before rest.
    std::string send(const std::string& rest) { return run("kvn.send_osc('127.0.0.1', " + port + ", " + rest + ")"); }

    kvn_osc_sender sender{*config_store};
    udp_listener listener;
    std::string port;
};

TEST_F(ScriptSendOsc, SendsOneBundleByteForByte) {
    // 4660 is 0x1234, the last two bytes of the expected time tag.
    kvn_shell::set_engine_time(4660.0);
    // The script's letters are not the OSC tags: c becomes s and d becomes f. ' -5x' is read as
    // -5, stopping at the x. In the blob 300 is limited to 255, -4 to 0, 'q' counts as 0 and 2.9
    // is cut to 2.
    EXPECT_EQ(send("'/a', 'icdb', ' -5x', 'text', '2.5e0', [1, 300, -4, 'q', 2.9]"), "[undefined]");
    const std::vector<char> got = listener.receive(2000);
    // The bundle, its time tag (the engine time), one element: /a ,isfb.
    const std::string expected = std::string("#bundle\0", 8) + std::string("\0\0\0\0\0\0\x12\x34", 8) +
                                 std::string("\0\0\0\x28", 4) + std::string("/a\0\0", 4) +
                                 std::string(",isfb\0\0\0", 8) + std::string("\xff\xff\xff\xfb", 4) +
                                 std::string("text\0\0\0\0", 8) + std::string("\x40\x20\0\0", 4) +
                                 std::string("\0\0\0\x05", 4) + std::string("\x01\xff\0\0\x02\0\0\0", 8);
    // The explicit lengths keep the zero bytes in the literals. The element size 0x28 is 4 + 8 + 4
    // + 8 + 4 + 4 + 8 = 40, with the five blob bytes padded to eight.
    EXPECT_EQ(std::string(got.begin(), got.end()), expected);
    // Numbers stand for their text.
    EXPECT_EQ(send("'/n', 'id', 7.9, 0.5"), "[undefined]");
    const std::vector<char> numbers = listener.receive(2000);
    ASSERT_FALSE(numbers.empty());
    const osc::ReceivedBundle bundle(osc::ReceivedPacket(numbers.data(), static_cast<int>(numbers.size())));
    const osc::ReceivedMessage message(*bundle.ElementsBegin());
    auto argument = message.ArgumentsBegin();
    // The text "7.9" is read as an integer up to its point, which gives 7.
    EXPECT_EQ((argument++)->AsInt32(), 7);
    EXPECT_EQ(argument->AsFloat(), 0.5f);
}

TEST_F(ScriptSendOsc, FailingFormsThrowAndSendNothing) {
    // 'f' fails although it is the tag a float has in the packet: scripts must write 'd'.
    const char* failing[] = {
        "'/a', 'ic', '5'",           // a letter without its value
        "'/a', 'i', '5', '6'",       // a value without its letter
        "'/a', 'f', '5'",            // an unknown letter
        "'/a', 'c', {}",             // a value that is no text
        "'/a', 'b', 5",              // a blob that is no array
        "5, 'i', '5'",               // an address that is no text
        "'/a', 'b', {length: 1e9}",  // a blob past the packet buffer
    };
    for (const char* rest : failing) EXPECT_EQ(send(rest), "Error: error (rc -1)") << rest;
    // Without a letter string the call fails as well, even though an address is given.
    EXPECT_EQ(run("kvn.send_osc('127.0.0.1', 1, '/a')"), "Error: error (rc -1)");
    // A bundle of arguments that together outgrow the packet buffer.
    const std::string big = "'/a', 'cc', new Array(" + std::to_string(osc_packet_capacity(*config_store) / 2) +
                            ").join('x'), " + "new Array(" + std::to_string(osc_packet_capacity(*config_store) / 2) +
                            ").join('y')";
    EXPECT_EQ(send(big), "Error: error (rc -1)");
    // Datagrams queue on the socket, so one wait at the end covers all the failed calls to this
    // port.
    EXPECT_TRUE(listener.receive(100).empty());
}

}  // namespace
