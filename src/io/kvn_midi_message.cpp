/*
 * Decodes packed MIDI words without keeping any state. A short message becomes a key pair and an
 * event, chosen by the first rule that fits: translated note, increment or decrement, then plain
 * value. SysEx data is gathered from words of four bytes, lowest byte first, pulled through a
 * callback until the end byte or until the callback has no more.
 */
#include "io/kvn_midi_message.h"

namespace {

// Just under 1/127, so data2 127 gives a value slightly below 1.0.
constexpr float midi_value_scale = 0.00787401f;
constexpr std::int32_t translated_note_keys = 15;
constexpr std::uint8_t sysex_end = 0xF7;

bool is_note(std::uint8_t status) {
    const std::uint8_t kind = status & 0xF0;
    return kind == 0x80 || kind == 0x90;
}

// Appends the data bytes of word from byte first on; true when 0xF7 ended
// the message.
bool append_sysex_bytes(std::uint32_t word, int first, std::vector<std::uint8_t>& bytes) {
    for (int index = first; index < 4; ++index) {
        const auto byte = static_cast<std::uint8_t>((word >> (8 * index)) & 0xFF);
        if (byte == sysex_end) return true;
        // Only the rest of this word is dropped; the caller goes on with the next one.
        if (byte & 0x80) return false;
        bytes.push_back(byte);
    }
    return false;
}

}  // namespace

kvn_midi_posting kvn_midi_posting_for(std::uint32_t message, bool translate_notes) {
    const std::uint8_t status = kvn_midi_status(message);
    const std::uint8_t data1 = kvn_midi_data1(message);
    const std::uint8_t data2 = kvn_midi_data2(message);
    const std::int32_t channel = status & 0x0F;
    kvn_midi_posting posting;
    posting.event.source = kvn_io_event::source_midi;
    posting.event.mode = kvn_io_event::mode_fix;
    // Tested before the data1 rules, so that with translation on the notes 96 and 97 remain notes
    // and do not become increment or decrement.
    if (translate_notes && is_note(status)) {
        posting.keyA = translated_note_keys + channel;
        posting.keyB = data1;
        posting.event.value = (status & 0xF0) == 0x90 ? 1.0f : 0.0f;
        return posting;
    }
    posting.keyA = channel;
    if (data1 == 96 || data1 == 97) {
        posting.keyB = data2;
        posting.event.mode = data1 == 96 ? kvn_io_event::mode_increment : kvn_io_event::mode_decrement;
        return posting;
    }
    posting.keyB = data1;
    posting.event.value = static_cast<float>(data2) * midi_value_scale;
    posting.event.raw_value = static_cast<float>(data2);
    return posting;
}

std::vector<std::uint8_t> kvn_collect_sysex(std::uint32_t first, const std::function<bool(std::uint32_t&)>& next) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(128);
    if (append_sysex_bytes(first, 3, bytes)) return bytes;
    std::uint32_t word = 0;
    while (next(word))
        if (append_sysex_bytes(word, 0, bytes)) break;
    return bytes;
}
