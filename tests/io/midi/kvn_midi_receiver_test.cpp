// The MIDI receiver on a scripted port: device selection and its log lines,
// events read on the receive thread against the events posted, time code
// and clock ticks reaching the program, controller output with its clamps
// and errors, keys as text, and teardown while the thread runs.
#include <gtest/gtest.h>

#include "io/kvn_io_test_fixture.h"
#include "io/kvn_iomidi.h"
#include "kvn_fake_midi_port.h"
#include "kvn_midi_test_targets.h"

namespace {

using namespace kvn_midi_test;

// Packs the status into the lowest byte and the data bytes above it: msg(0x90, 60, 100) is
// 0x00643C90.
constexpr std::uint32_t msg(int status, int data1, int data2) {
    return static_cast<std::uint32_t>(status | (data1 << 8) | (data2 << 16));
}

class MidiReceiver : public kvn_io_test::io_test {
protected:
    void SetUp() override {
        io_test::SetUp();
        config_store->remove_section("/midimappings/");
        config_store->set(kvn_settings::io_midi_devices_active_midi_devices, std::vector<std::string>{});
        // With translation off, a note keeps the channel as its first key, so note 60 on the first
        // channel is 0/60, the same pair as controller 60 there.
        config_store->set_bool("/io/midi/", "translate_note_on_off", false);
    }
    void TearDown() override {
        // Ends the receive thread and closes the streams while the base fixture's services still
        // exist.
        midi.reset();
        io_test::TearDown();
    }
    void select(const std::vector<std::string>& names) {
        config_store->set(kvn_settings::io_midi_devices_active_midi_devices, names);
    }
    kvn_iomidi& make() {
        // Devices are opened in the constructor, so the port's device list and the selection must
        // be set before this call.
        midi = std::make_unique<kvn_iomidi>(*receivers, port, targets);
        return *midi;
    }
    // The receiver with one selected input (device 0) and output (device 1).
    kvn_iomidi& make_with_devices() {
        // Both devices share one name, so the single selected "Desk" opens the input as well as
        // the output.
        port.devices = {kvn_midi_device{"Desk", true, false}, kvn_midi_device{"Desk", false, true}};
        select({"Desk"});
        return make();
    }
    std::vector<std::string> forwarded() {
        // The receive thread posts into this list, so a copy is taken under the lock.
        std::lock_guard guard(services.mutex);
        return services.forwarded;
    }
    std::vector<std::string> midi_log() const {
        std::vector<std::string> lines;
        // Takes message-level lines only, and of these just the ones that speak of midi or a
        // device, so that unrelated messages do not disturb an exact comparison.
        for (const std::string& text : log.texts(wxLOG_Message))
            if (text.find("midi") != std::string::npos || text.find("device") != std::string::npos)
                lines.push_back(text);
        return lines;
    }
    bool logged(const std::string& part) const {
        // Looks through records of any level, unlike midi_log(), so warnings and errors are found
        // too.
        for (const auto& record : log.records())
            if (record.text.find(part) != std::string::npos) return true;
        return false;
    }

    startup_ended startup;
    fake_midi_port port;
    recording_targets targets;
    // Declared after the port and the targets it refers to, and therefore destroyed before them.
    std::unique_ptr<kvn_iomidi> midi;
};

TEST_F(MidiReceiver, OpensTheSelectedDevicesAndLogsEveryStep) {
    port.devices = {kvn_midi_device{"Pad", true, false}, std::nullopt, kvn_midi_device{"Pad", false, true},
                    kvn_midi_device{"Other", true, false}, kvn_midi_device{"Broken", false, true}};
    port.refused = {4};
    // The "(output)" suffix does not narrow the choice: "Pad (output)" opens the Pad input too,
    // and plain "Broken" is tried as an output. Device 4 is refused, which is logged and leaves
    // the other devices open.
    select({"Pad (output)", "Broken"});
    kvn_iomidi& receiver = make();
    EXPECT_EQ(receiver.input_count(), 1u);
    EXPECT_EQ(receiver.output_count(), 1u);
    EXPECT_TRUE(receiver.is_receiving());
    EXPECT_EQ(port.input_of(0).filter, 0xFE00u);
    EXPECT_EQ(midi_log(), (std::vector<std::string>{
                              "kvn_iomidi::kvn_iomidi: try open Pad",
                              "kvn_iomidi::kvn_iomidi: opened midi in device Pad",
                              "kvn_iomidi::kvn_iomidi warning: device with no info",
                              "kvn_iomidi::kvn_iomidi: try open Pad",
                              "kvn_iomidi::kvn_iomidi: opened midi out device Pad",
                              "kvn_iomidi::kvn_iomidi: not selected: Other",
                              "kvn_iomidi::kvn_iomidi: try open Broken",
                              "kvn_iomidi::kvn_iomidi: cannot open midi out device Broken",
                          }));
    // Listing opens nothing, so the refused "Broken" still appears, while the device without
    // information is left out. Outputs carry the suffix that tells them from an input of the same
    // name.
    EXPECT_EQ(kvn_iomidi::output_device_names(port),
              (std::vector<std::string>{"Pad", "Pad (output)", "Other", "Broken (output)"}));
    midi.reset();
    // The port shares ownership of the stream states, so they can be read after the receiver has
    // closed its streams. The maps are keyed by device index, hence 2 for the Pad output.
    EXPECT_TRUE(port.inputs[0]->closed);
    EXPECT_TRUE(port.outputs[2]->closed);
    EXPECT_EQ(port.terminated, 1);
}

TEST_F(MidiReceiver, WithNothingSelectedNoThreadRunsAndOutputFails) {
    // The device could serve both ways, but being present is not enough; it must be selected.
    port.devices = {kvn_midi_device{"Pad", true, true}};
    kvn_iomidi& receiver = make();
    EXPECT_FALSE(receiver.is_receiving());
    EXPECT_FALSE(receiver.send_output(0, 1, 0.5f));
    EXPECT_TRUE(logged("Send MIDI: No Midi Out Device"));
    EXPECT_EQ(receiver.get_name(), "Midi");
    EXPECT_EQ(receiver.default_map_name(), "Midimap_Standard");
}

TEST_F(MidiReceiver, EventsReadOnTheThreadArePostedWithTheirKeys) {
    kvn_iomidi& receiver = make_with_devices();
    fake_input_state& input = port.input_of(0);
    input.push(msg(0x90, 60, 100));
    input.push(msg(0xB2, 96, 127));
    // A clock tick is not posted as an event; it reaches the clock target with its timestamp. It
    // is pushed before the program change, so once the third event has arrived the tick has been
    // handled as well.
    input.push(msg(0xF8, 0, 0), 1234);
    input.push(msg(0xC0, 5, 0));
    ASSERT_TRUE(eventually([&] { return forwarded().size() == 3; }));
    EXPECT_EQ(forwarded(), (std::vector<std::string>{"midi 0/60 value 0.787401 raw 100 mode 1 source 3",
                                                     "midi 2/127 value 0 raw 0 mode 2 source 3",
                                                     "midi 0/5 value 0 raw 0 mode 1 source 3"}));
    EXPECT_EQ(targets.take(targets.clock), std::vector<std::string>{"1234"});
    // The posted events reach the mapping lines in the next frame.
    kvn_io_test::target_widget& fader = widget("/kvn/fader");
    TiXmlElement section("config0");
    section.InsertEndChild(kvn_io_test::mapline(0, 60, "/kvn/fader", 1));
    receiver.build_mapping_ui(section);
    // The note was posted before the mapping existed, yet it waits for the frame and so finds the
    // fader's line at 0/60. The other two events have keys 2/127 and 0/5 and miss it.
    frame(10.0);
    // Controller 60 yields the same keys as the note before it, so the one line receives both.
    input.push(msg(0xB0, 60, 127));
    ASSERT_TRUE(eventually([&] { return forwarded().size() == 4; }));
    frame(20.0);
    ASSERT_EQ(fader.events.size(), 2u);
    EXPECT_EQ(fader.events[0].value, 100 * 0.00787401f);
    // The factor 0.00787401 is slightly below 1/127, so full deflection ends just short of 1.
    EXPECT_EQ(fader.events[1].value, 0.9999993f);
    EXPECT_EQ(fader.events[0].source, 3);
}

TEST_F(MidiReceiver, TimeCodeArrivesAsQuarterFramesAndFullFrames) {
    make_with_devices();
    fake_input_state& input = port.input_of(0);
    // 00:00:01:02 at 25 fps, starting at piece 4.
    const int nibbles[8] = {2, 0, 1, 0, 0, 0, 0, 2};
    for (int i = 0; i < 8; ++i) {
        // Pieces go out as 4, 5, 6, 7, 0, 1, 2, 3, so the set is complete only after the sequence
        // has wrapped. Piece 7 is sent as 0x72 and piece 0 as 0x02.
        const int piece = (i + 4) % 8;
        input.push(msg(0xF1, piece << 4 | nibbles[piece], 0));
    }
    // A full frame F0 7F 7F 01 01 21 02 03 04 F7 over three events, then another SysEx.
    input.push(0x017F7FF0);
    // The hour byte 0x21 holds rate 1 in bits 5 and 6 and hour 1 in the low five bits; 02, 03 and
    // the 04 of the next event complete 01:02:03:04.
    input.push(0x03022101);
    input.push(0x0000F704);
    input.push(0x097E00F0);
    input.push(0x00F70302);
    // The resets are looked at here and again below, so the test relies on take() leaving them in
    // place.
    ASSERT_TRUE(eventually([&] { return input.drained() && targets.take(targets.resets).size() == 1; }));
    EXPECT_EQ(targets.take(targets.incoming), std::vector<std::string>{"00:00:01:02"});
    EXPECT_EQ(targets.take(targets.resets), std::vector<std::string>{"01:02:03:04"});
    // One engine entry for each of the eight quarter frames; the full frame shows up as a reset
    // instead.
    EXPECT_EQ(targets.take(targets.engine).size(), 8u);
    EXPECT_EQ(midi->timecode().rate_code(), 1);
    EXPECT_TRUE(forwarded().empty());
}

TEST_F(MidiReceiver, AReadErrorEmptiesTheQuarterFrameBufferAndReadingGoesOn) {
    make_with_devices();
    fake_input_state& input = port.input_of(0);
    for (int piece = 0; piece < 4; ++piece) input.push(msg(0xF1, piece << 4, 0));
    // Splits a set of eight pieces in half. If the first four survived the error, the later four
    // would complete a time code; instead nothing arrives and only four pieces are buffered.
    input.push_error(-10000);
    for (int piece = 4; piece < 8; ++piece) input.push(msg(0xF1, piece << 4, 0));
    // Time code posts no event, so this controller serves as the end mark: its arrival shows that
    // the pieces before it have been read.
    input.push(msg(0xB0, 1, 2));
    ASSERT_TRUE(eventually([&] { return forwarded().size() == 1; }));
    EXPECT_TRUE(targets.take(targets.incoming).empty());
    EXPECT_EQ(midi->timecode().buffered_quarter_frames(), 4u);
    EXPECT_TRUE(logged("io warning: midi error ( overflow? )"));
}

TEST_F(MidiReceiver, APollErrorIsLoggedOnceAndReadingGoesOn) {
    make_with_devices();
    fake_input_state& input = port.input_of(0);
    {
        // The receive thread is already polling this input, so the error is set under the lock.
        std::lock_guard guard(input.lock);
        input.poll_error = -9999;
    }
    ASSERT_TRUE(eventually([&] { return logged("io warning: midi poll error -9999"); }));
    // The fake answers with the error only while its queue is empty, so this event gets through
    // although the error is still set.
    input.push(msg(0xB0, 1, 2));
    ASSERT_TRUE(eventually([&] { return forwarded().size() == 1; }));
    int count = 0;
    for (const auto& record : log.records()) count += record.text.find("poll error") != std::string::npos;
    // The error keeps coming back on idle polls, before and after the event, so a count of 1 shows
    // that repeats are not logged.
    EXPECT_EQ(count, 1);
}

TEST_F(MidiReceiver, ControllerOutputGoesToEveryOutputClamped) {
    port.devices = {kvn_midi_device{"A", false, true}, kvn_midi_device{"B", false, true}};
    select({"A (output)", "B"});
    kvn_iomidi& receiver = make();
    // Outputs alone need no receive thread.
    EXPECT_FALSE(receiver.is_receiving());
    EXPECT_TRUE(receiver.send_output(0, 7, 1.0f));
    EXPECT_TRUE(receiver.send_output(2, 7, 0.5f));
    EXPECT_TRUE(receiver.send_output(20, 300, 3.0f));
    EXPECT_TRUE(receiver.send_output(-1, -5, -1.0f));
    // Half deflection is 63.5 and is cut to 63. Channel 20 is held at 15, which gives status 0xBF,
    // and 300 and 3.0 both end at 127; negative channel, controller and value all become 0.
    const std::vector<std::uint32_t> expected{msg(0xB0, 7, 127), msg(0xB2, 7, 63), msg(0xBF, 127, 127),
                                              msg(0xB0, 0, 0)};
    EXPECT_EQ(port.outputs[0]->written, expected);
    EXPECT_EQ(port.outputs[1]->written, expected);
    // A failing output fails the send and is reported.
    port.outputs[1]->result = -9996;
    EXPECT_FALSE(receiver.send_output(0, 1, 0.0f));
    EXPECT_TRUE(logged("Send MIDI: Portaudio Error Code -9996"));
    // A failure of an earlier output is reported too, though the last one
    // wrote.
    port.outputs[1]->result = 0;
    port.outputs[0]->result = -9993;
    EXPECT_FALSE(receiver.send_output(0, 1, 0.0f));
    EXPECT_TRUE(logged("Send MIDI: Portaudio Error Code -9993"));
}

TEST_F(MidiReceiver, MotorFadersSendTheControllerOfTheirLine) {
    port.devices = {kvn_midi_device{"Fader", false, true}};
    select({"Fader"});
    kvn_iomidi& receiver = make();
    TiXmlElement section("config0");
    section.InsertEndChild(kvn_io_test::mapline(3, 9, "/kvn/master/fader", 1));
    receiver.build_mapping_ui(section);
    receiver.send_motor_fader("/kvn/master/fader", 1.0f);
    // A name without a mapping line sends nothing, so the list below holds the mapped fader's
    // message alone.
    receiver.send_motor_fader("/kvn/unmapped", 1.0f);
    EXPECT_EQ(port.outputs[0]->written, std::vector<std::uint32_t>{msg(0xB3, 9, 127)});
}

TEST_F(MidiReceiver, KeysAreShownAndReadAsTwoNumbers) {
    kvn_iomidi& receiver = make();
    // The dashes stand for both keys being -33; with only one of them unset, the numbers are shown
    // as they are.
    EXPECT_EQ(receiver.keys_to_text(-33, -33), "--/--");
    EXPECT_EQ(receiver.keys_to_text(-33, 5), "-33/5");
    EXPECT_EQ(receiver.keys_to_text(3, 127), "3/127");
    using keys = kvn_iobase::key_pair;
    EXPECT_EQ(receiver.text_to_keys("3/4"), (keys{3, 4}));
    // Empty parts around slashes are skipped, so doubled, leading and trailing slashes do no harm
    // as long as exactly two numbers remain.
    EXPECT_EQ(receiver.text_to_keys("3//4"), (keys{3, 4}));
    EXPECT_EQ(receiver.text_to_keys("/-2/15/"), (keys{-2, 15}));
    // Anything but two whole numbers gives the unset pair: a third number, a single one, stray
    // letters or a space, and a number too large for a 32-bit int.
    for (const char* bad : {"3/4/5", "3/x", "3", "", "3/4x", "3/ 4", "99999999999/1"})
        EXPECT_EQ(receiver.text_to_keys(bad), (keys{-33, -33})) << bad;
}

TEST_F(MidiReceiver, TeardownStopsTheRunningThread) {
    make_with_devices();
    fake_input_state& input = port.input_of(0);
    // Enough messages that the thread is likely still reading when the receiver is destroyed; the
    // remainder keeps the controller number within 0 to 127.
    for (int i = 0; i < 2000; ++i) input.push(msg(0xB0, i % 128, 1));
    midi.reset();
    EXPECT_TRUE(input.closed);
    // Read without the lock, which holds only because teardown has ended the thread. A thread
    // still running would raise the count during the pause.
    const int taken = input.reads_taken;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(input.reads_taken, taken);
}

}  // namespace
