/*
 * Assembles time codes from quarter frames, full frames or OSC integers and passes them to the
 * targets. Quarter frames and OSC integers both end in apply_timecode, which stores the frame
 * rate, shows the text and returns milliseconds; a full frame goes straight to the playlist and
 * leaves the stored rate alone. The flags decide whether the playlist and the engine clock are
 * reached at all.
 */
#include "io/kvn_midi_timecode.h"

#include <array>
#include <cstdio>

#include "io/kvn_midi_targets.h"
#include "startup/kvn_startup_flag.h"

namespace {

std::string timecode_text(int hours, int minutes, int seconds, int frames) {
    char text[48];
    std::snprintf(text, sizeof text, "%02i:%02i:%02i:%02i", hours, minutes, seconds, frames);
    return text;
}

// Clears bits 5 and 6 of the hours byte, which hold the rate code: 0x6A is rate code 3 and hour
// 10.
constexpr int hours_mask = 0x9F;

}  // namespace

void kvn_midi_timecode::quarter_frame(const kvn_midi_short_event& event) {
    buffer_.push_back(event);
    // The returned time is not used here; the call serves to store the rate and show the text.
    if (buffer_.size() == quarter_frame_count) decode_quarter_frames();
    // A quarter of the frame, in whole milliseconds.
    shift_engine_time(static_cast<int>(frame_duration() / 4.0));
}

// Accepts the pieces in whatever order they came, but each exactly once; a repeated or spoiled
// piece gives -1 and leaves the rate and the display as they were.
int kvn_midi_timecode::decode_quarter_frames() {
    std::array<int, quarter_frame_count> nibbles{};
    std::array<int, quarter_frame_count> seen{};
    for (const kvn_midi_short_event& event : buffer_) {
        const int data = static_cast<int>((event.message >> 8) & 0xFF);
        const int piece = (data >> 4) & 0x07;
        // A data byte above 0x7F is no quarter frame: it spoils the set.
        seen[piece] += (data & 0x80) ? 2 : 1;
        nibbles[piece] = data & 0x0F;
    }
    // Emptied before the check, so a bad set is dropped whole and the next message starts a new
    // one.
    buffer_.clear();
    for (int count : seen)
        if (count != 1) return -1;
    // Even pieces carry the low nibble and odd ones the high: seconds nibbles 5 and 2 give 5 + 32
    // = 37.
    return apply_timecode(nibbles[0] + 16 * nibbles[1], nibbles[2] + 16 * nibbles[3], nibbles[4] + 16 * nibbles[5],
                          nibbles[6] + 16 * nibbles[7]);
}

void kvn_midi_timecode::full_frame(const std::vector<std::uint8_t>& bytes) {
    if (!flags_.playlist_feed || bytes.size() != 6 || bytes[0] != 1 || bytes[1] != 1) return;
    targets_.reset_timecode(timecode_text(bytes[2] & hours_mask, bytes[3], bytes[4], bytes[5]));
}

int kvn_midi_timecode::apply_timecode(int frames, int seconds, int minutes, int hours_byte) {
    const auto code = static_cast<std::int8_t>((hours_byte >> 5) & 0x03);
    rate_code_.store(code);
    const int hours = hours_byte & hours_mask;
    if (flags_.playlist_feed && !is_starting_up())
        targets_.set_incoming_timecode(timecode_text(hours, minutes, seconds, frames));
    // Hours byte 0x21 with 10 frames is hour 1 at rate code 1: 3600000 + 10 * 40 = 3600400 ms.
    // Fractions are cut off on return.
    const double ms = ((hours * 60.0 + minutes) * 60.0 + seconds) * 1000.0 + frames * frame_duration(code);
    return static_cast<int>(ms);
}

// Each integer holds one field, its low nibble in bits 8 to 11 and its high bits from bit 24 on:
// 0x03000500 as i1 is 3 * 16 + 5 = 53 seconds.
int kvn_midi_timecode::timecode_from_osc(std::int32_t i0, std::int32_t i1, std::int32_t i2, std::int32_t i3) {
    const auto word = [](std::int32_t value) { return static_cast<std::uint32_t>(value); };
    const auto low = [&](std::int32_t value) { return static_cast<int>((word(value) >> 8) & 0x0F); };
    const auto high = [&](std::int32_t value, std::uint32_t mask) {
        return static_cast<int>((word(value) >> 24) & mask);
    };
    const int frames = high(i0, 1) * 16 + low(i0);
    const int seconds = high(i1, 3) * 16 + low(i1);
    const int minutes = high(i2, 3) * 16 + low(i2);
    const int hours = high(i3, 1) * 16 + low(i3);
    const int code = static_cast<int>((word(i3) >> 25) & 0x03);
    // Puts the rate code back into bits 5 and 6, where apply_timecode looks for it.
    return apply_timecode(frames, seconds, minutes, hours | (code << 5));
}

std::string kvn_midi_timecode::rate_name(int code) {
    switch (code) {
        case 0: return "24 fps";
        case 1: return "25 fps";
        case 2: return "30 fps (Drop-Frame)";
        case 3: return "30 fps (Non-Drop)";
        default: return "--";
    }
}

double kvn_midi_timecode::frame_duration(int code) {
    switch (code) {
        case 0: return 1000.0 / 24.0;
        case 1: return 40.0;
        case 2: return 1000.0 / 29.97;
        // Serves code 3 and also a code outside 0 to 3, so the result is never zero.
        default: return 1000.0 / 30.0;
    }
}

// With time_sync off the target is not called and the result is false, the same answer as for a
// missing canvas.
bool kvn_midi_timecode::set_engine_time(int ms) { return flags_.time_sync && targets_.set_engine_time(ms); }

bool kvn_midi_timecode::shift_engine_time(int ms) { return flags_.time_sync && targets_.shift_engine_time(ms); }
