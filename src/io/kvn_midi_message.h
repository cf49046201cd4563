// kvn_midi_message: what one MIDI short message means to the MIDI receiver.
// Channel and system messages become IO events (source 3) on a key pair:
//
//   note on/off, with note translation   (15 + channel, note)   1.0 on, 0.0 off
//   data1 96 / data1 97                   (channel, data2)       increment / decrement
//   everything else                       (channel, data1)       data2 / 127
//
// (for system messages "channel" is the low nibble of the status byte).
// SysEx, quarter frames (0xF1) and clock ticks (0xF8) are the receiver's.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "widgets/events/kvn_io_event.h"

struct kvn_midi_posting {
    std::int32_t keyA = 0;
    std::int32_t keyB = 0;
    kvn_io_event event;
};

inline constexpr std::uint8_t kvn_midi_status(std::uint32_t message) { return message & 0xFF; }
inline constexpr std::uint8_t kvn_midi_data1(std::uint32_t message) { return (message >> 8) & 0xFF; }
inline constexpr std::uint8_t kvn_midi_data2(std::uint32_t message) { return (message >> 16) & 0xFF; }

// The IO event of a message that is neither SysEx, quarter frame nor clock.
kvn_midi_posting kvn_midi_posting_for(std::uint32_t message, bool translate_notes);

// The data bytes of a SysEx message: first is the event that carried 0xF0
// (its byte 3 is the first data byte), next reads the following events
// (false when none is waiting). Collection ends at 0xF7 or when no event
// is waiting; another status byte ends the examination of its event.
std::vector<std::uint8_t> kvn_collect_sysex(std::uint32_t first, const std::function<bool(std::uint32_t&)>& next);
