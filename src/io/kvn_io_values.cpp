/*
 * Looks a receiver up by name for each call, keeps no pointer between calls, and moves one value
 * in or out by key pair. The named readers all end in iobase_input_value, and keys given as
 * doubles are truncated to integers on the way. The byte and controller senders use functions the
 * base class does not have, so they cast the receiver found to a more specific type first.
 */
#include "io/kvn_io_values.h"

#include <cmath>

#include "control/kvn_dmx_channel_writer.h"
#include "foundation/report/kvn_report.h"
#include "io/kvn_iobase.h"
#include "io/kvn_iomidi.h"

double iobase_input_value(const kvn_iobase* receiver, double keyA, double keyB) {
    if (!receiver) return 0.0;
    const float last = receiver->get_last_value(static_cast<std::int32_t>(keyA), static_cast<std::int32_t>(keyB));
    // The number for "no key" (-33) marks an unknown key pair, so a stored value of exactly -33
    // also reads as 0. Otherwise 2.9 gives 2 and -2.9 gives -2.
    if (last == static_cast<float>(kvn_iomapline::no_key)) return 0.0;
    return std::trunc(static_cast<double>(last));
}

double dmx_input_value(const kvn_io_receivers& receivers, double channel) {
    return iobase_input_value(receivers.find("dmx"), 0.0, channel);
}

double midi_input_value(const kvn_io_receivers& receivers, double keyA, double keyB) {
    return iobase_input_value(receivers.find("midi"), keyA, keyB);
}

double keyboard_input_value(const kvn_io_receivers& receivers, double keyA, double keyB) {
    return iobase_input_value(receivers.find("keyboard"), keyA, keyB);
}

double wii_input_value(const kvn_io_receivers& receivers, double keyA, double keyB) {
    return iobase_input_value(receivers.find("wii"), keyA, keyB);
}

bool send_dmx_value(const kvn_io_receivers& receivers, double channel, double value) {
    kvn_iobase* dmx = receivers.find("dmx");
    return dmx && dmx->send_output(0, static_cast<std::int32_t>(channel), static_cast<float>(value));
}

bool send_midi_value(const kvn_io_receivers& receivers, double keyA, double keyB, double value) {
    kvn_iobase* midi = receivers.find("midi");
    return midi && midi->send_output(static_cast<std::int32_t>(keyA), static_cast<std::int32_t>(keyB),
                                     static_cast<float>(value));
}

bool send_dmx_byte(const kvn_io_receivers& receivers, int channel_index, int byte) {
    auto* dmx = dynamic_cast<kvn_dmx_channel_writer*>(receivers.find("dmx"));
    // A missing receiver, or one that is no channel writer, ends here before the range check, so
    // it returns false without a report.
    if (!dmx) return false;
    if (byte < 0 || byte > 255) {
        KVN_ERROR("Send DMX: value out of range [ 0..1 ]");
        return false;
    }
    return dmx->send_output_byte(0, channel_index, byte);
}

bool send_midi_control_change(const kvn_io_receivers& receivers, int channel, int controller, int value) {
    auto* midi = dynamic_cast<kvn_iomidi*>(receivers.find("midi"));
    return midi && midi->send_control_change(channel, controller, value);
}
