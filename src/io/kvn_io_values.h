// Reading the last values of the receivers' key pairs and sending values out
// through the DMX and MIDI receivers, for scripts, route expressions,
// playlist cells and motor faders. A receiver that does not exist reads 0
// and sends nothing (false).
#pragma once
#include "io/kvn_io_receivers.h"

class kvn_iobase;

// 0 for a null receiver or a key pair it does not know; otherwise the last
// value truncated toward zero.
double iobase_input_value(const kvn_iobase* receiver, double keyA, double keyB);
double dmx_input_value(const kvn_io_receivers& receivers, double channel);
double midi_input_value(const kvn_io_receivers& receivers, double keyA, double keyB);
double keyboard_input_value(const kvn_io_receivers& receivers, double keyA, double keyB);
double wii_input_value(const kvn_io_receivers& receivers, double keyA, double keyB);
bool send_dmx_value(const kvn_io_receivers& receivers, double channel, double value);
bool send_midi_value(const kvn_io_receivers& receivers, double keyA, double keyB, double value);
// The byte 0..255 unchanged to the 0-based channel index of the first output
// universe; a byte outside 0..255 is refused as "Send DMX: value out of
// range [ 0..1 ]", an index outside 0..511 by the receiver.
bool send_dmx_byte(const kvn_io_receivers& receivers, int channel_index, int byte);
// One controller change with the exact data bytes (channel kept to 0..15,
// controller and value to 0..127) to every MIDI output.
bool send_midi_control_change(const kvn_io_receivers& receivers, int channel, int controller, int value);
