// What the External IO dialog and its settings command reach beyond the
// settings store and the receivers: the audio output, the network cards,
// the MIDI device names, the TCP text input, the open live inputs and the
// program's script console. Each part is its owner's and outlives the dialog;
// an absent part leaves its controls empty.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "net/kvn_ipv4_interfaces.h"

class kvn_io_audio_devices;
class kvn_js_console_service;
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
    // The full file names of the open live inputs, in the media cache's
    // order (empty: none).
    std::function<std::vector<std::string>()> live_input_names;
    // The program's script console (null: "Show Javascript Console" does
    // nothing).
    kvn_js_console_service* console = nullptr;
};
