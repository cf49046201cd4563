// kvn_midi_timecode: MIDI time code as the MIDI receiver takes it. Eight
// quarter-frame messages (pieces 0 to 7, each once, starting with any piece)
// make one time code; a full-frame SysEx message carries one whole. A time
// code is four bytes: frames, seconds, minutes and an hours byte whose bits
// 5 and 6 are the frame-rate code (0rrhhhhh):
//
//   code 0 "24 fps", 1 "25 fps", 2 "30 fps (Drop-Frame)", 3 "30 fps (Non-Drop)"
//
// Applied time codes go to the playlist as "hh:mm:ss:ff" (with
// /io/midi/ sendtimecodetoplaylist); every quarter frame moves the engine
// clock by a quarter of a frame (with /io/midi/ timesynctomtc).
//
// Threads: the quarter-frame buffer belongs to the MIDI receive thread; the
// rate code is one atomic byte that the receive thread (quarter frames) and
// the GUI thread (time code sent over OSC) write.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/kvn_midi_port.h"

class kvn_midi_targets;

class kvn_midi_timecode {
public:
    static constexpr std::int8_t no_rate = -33;
    static constexpr std::size_t quarter_frame_count = 8;

    struct settings {
        bool time_sync = true;      // quarter frames move the engine clock
        bool playlist_feed = true;  // time code text goes to the playlist
    };

    kvn_midi_timecode(kvn_midi_targets& targets, settings flags) : targets_(targets), flags_(flags) {}

    // One quarter-frame message (status 0xF1): buffered; the eighth is
    // decoded and, when it completes a set, applied. Then the engine clock
    // moves by a quarter of the current frame duration.
    void quarter_frame(const kvn_midi_short_event& event);
    // The data bytes of a SysEx message that began 0xF0 0x7F <device>:
    // 01 01 hh mm ss ff restarts the playlist's time code; the rate code
    // stays as it is. Anything else is ignored.
    void full_frame(const std::vector<std::uint8_t>& bytes);
    // Decodes whatever the buffer holds and empties it: the milliseconds of
    // the applied time code, or -1 when the events do not hold each piece
    // exactly once.
    int decode_quarter_frames();
    // Forgets the buffered quarter frames (after a read error).
    void clear_quarter_frames() { buffer_.clear(); }
    std::size_t buffered_quarter_frames() const { return buffer_.size(); }

    // Takes the rate code from the hours byte, hands the text to the
    // playlist (not during start-up) and returns the time code in ms.
    int apply_timecode(int frames, int seconds, int minutes, int hours_byte);
    // A time code sent as "/kvn/midi": four words, each two quarter-frame
    // data bytes (the lower piece in bits 8-15, the upper in bits 24-31).
    // Does not move the engine clock.
    int timecode_from_osc(std::int32_t i0, std::int32_t i1, std::int32_t i2, std::int32_t i3);

    std::int8_t rate_code() const { return rate_code_.load(); }
    // "--" for a code outside 0..3.
    static std::string rate_name(int code);
    // Any code outside 0..3 counts as 30 frames a second.
    static double frame_duration(int code);
    double frame_duration() const { return frame_duration(rate_code()); }

    // The engine clock, only with the time-sync setting on; false when it
    // was not moved.
    bool set_engine_time(int ms);
    bool shift_engine_time(int ms);

    const settings& flags() const { return flags_; }

private:
    kvn_midi_targets& targets_;
    settings flags_;
    std::atomic<std::int8_t> rate_code_{no_rate};
    std::vector<kvn_midi_short_event> buffer_;
};
