// kvn_iomidi: the MIDI receiver ("midi", IO event source 3) and MIDI sender.
// At construction it opens the devices chosen in /io/midi/devices/
// active_midi_devices (a device's name, or for an output also the name
// followed by " (output)") and, when an input opened, reads every input on
// a receive thread of its own: channel messages become IO events by the key
// scheme of kvn_midi_message.h, SysEx full frames and quarter frames are
// time code (kvn_midi_timecode), clock ticks go to the audio analyzer.
// send_output sends one controller change to every open output; motor
// faders get their feedback through send_motor_fader.
//
// Keys show as "A/B" ("--/--" for no keys). Mapping files are
// "*.midimappings"; the built-in map is "Midimap_Standard".
//
// Every attempt to open a device and its outcome goes to the log
// ("kvn_iomidi::kvn_iomidi: ..."); the device list is not read again while
// the receiver lives.
//
// Threads: the receive thread reads the inputs and owns the quarter-frame
// buffer; it posts events under the base's lock. Everything else on the GUI
// thread. The destructor stops and joins the thread before it closes the
// streams.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "io/kvn_iobase.h"
#include "io/kvn_midi_timecode.h"
#include "platform/kvn_midi_port.h"

class kvn_midi_targets;

class kvn_iomidi : public kvn_iobase {
public:
    kvn_iomidi(kvn_io_receivers& receivers, kvn_midi_port& port, kvn_midi_targets& targets);
    ~kvn_iomidi() override;

    std::string default_map_name() const override { return "Midimap_Standard"; }
    // One controller change: status 0xB0 + keyA, controller keyB, value x 127
    // (truncated); channel kept to 0..15 and the data bytes to 0..127.
    bool send_output(std::int32_t keyA, std::int32_t keyB, float value) override;
    // One controller change with exact data bytes, kept to their ranges
    // (channel 0..15, controller and value 0..127), written to every open
    // output in the order they opened. Every output that fails is reported
    // ("Send MIDI: Portaudio Error Code <n>"); false when none is open or
    // any failed.
    bool send_control_change(int channel, int controller, int value);
    std::string get_name() const override { return "Midi"; }
    std::string keys_to_text(std::int32_t keyA, std::int32_t keyB) const override;
    key_pair text_to_keys(const std::string& text) const override;

    // Motor-fader feedback: a widget at address changed to value; the
    // controller of the mapping line that drives it follows.
    void send_motor_fader(const std::string& address, float value) { send_to_address(address, value); }

    // The names to choose from: every device with information, outputs
    // with " (output)" appended.
    static std::vector<std::string> output_device_names(kvn_midi_port& port);

    // A time code sent as "/kvn/midi" (GUI thread); the ms it stands for.
    int timecode_from_osc(std::int32_t i0, std::int32_t i1, std::int32_t i2, std::int32_t i3) {
        return timecode_.timecode_from_osc(i0, i1, i2, i3);
    }
    int apply_timecode(int frames, int seconds, int minutes, int hours_byte) {
        return timecode_.apply_timecode(frames, seconds, minutes, hours_byte);
    }
    kvn_midi_timecode& timecode() { return timecode_; }

    std::size_t input_count() const { return inputs_.size(); }
    std::size_t output_count() const { return outputs_.size(); }
    bool is_receiving() const { return thread_.joinable(); }

private:
    void open_devices(const std::vector<std::string>& selection, int input_buffer);
    void open_device(int index, const kvn_midi_device& device, int input_buffer);
    void receive_loop();
    void read_input(kvn_midi_port::input& input);
    void handle_event(const kvn_midi_short_event& event, kvn_midi_port::input& input);

    kvn_midi_port& port_;
    kvn_midi_targets& targets_;
    bool translate_notes_ = false;
    bool port_ready_ = false;
    kvn_midi_timecode timecode_;
    std::vector<std::unique_ptr<kvn_midi_port::input>> inputs_;
    std::vector<std::unique_ptr<kvn_midi_port::output>> outputs_;
    bool poll_error_logged_ = false;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
