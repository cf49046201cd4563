// kvn_portmidi_port: the MIDI devices through PortMidi (on Linux its ALSA
// sequencer back end). Inputs are opened without a time procedure, so their
// timestamps are PortMidi's own millisecond clock; outputs with latency 0,
// so messages leave at once. A machine without the ALSA sequencer device
// has no MIDI devices (initialize succeeds, the list is empty).
//
// Threads: as kvn_midi_port.
#pragma once
#include "platform/kvn_midi_port.h"

class kvn_portmidi_port : public kvn_midi_port {
public:
    kvn_portmidi_port() = default;
    ~kvn_portmidi_port() override;
    kvn_portmidi_port(const kvn_portmidi_port&) = delete;
    kvn_portmidi_port& operator=(const kvn_portmidi_port&) = delete;

    bool initialize() override;
    void terminate() override;
    int count_devices() override;
    std::optional<kvn_midi_device> device(int index) override;
    std::unique_ptr<input> open_input(int index, int buffer_size) override;
    std::unique_ptr<output> open_output(int index, int buffer_size) override;

private:
    bool initialized_ = false;
};
