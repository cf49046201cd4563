// What the External IO dialog and its settings command reach beyond the
// settings store and the receivers: the audio output, the network cards and
// the MIDI device names and the TCP text input. Each part is its owner's and outlives the dialog;
// an absent part leaves its controls empty.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "net/kvn_ipv4_interfaces.h"

class kvn_io_audio_devices;
class kvn_tcpgeneric_input;

struct kvn_io_dialog_devices {
    // The audio output (null: no stream is open).
    kvn_io_audio_devices* audio = nullptr;
    // The TCP text input (null: the program has none).
    kvn_tcpgeneric_input* tcp = nullptr;
    // The machine's IPv4 interfaces (empty: ipv4_interfaces).
    std::function<std::vector<kvn_ipv4_interface>()> interfaces;
    // The MIDI devices, output devices with " (output)" (empty: none).
    std::function<std::vector<std::string>()> midi_device_names;
};
