// kvn_midi_targets: what the MIDI receiver needs of the program above it:
// the playlist's time code display, the engine clock and the audio
// analyzer's MIDI clock. The composition implements it; a call whose object
// does not exist (no playlist, no main canvas, no analyzer) does nothing.
//
// Threads: every call may come from the MIDI receive thread; the OSC time
// code comes from the GUI thread.
#pragma once
#include <cstdint>
#include <string>

class kvn_midi_targets {
public:
    virtual ~kvn_midi_targets() = default;

    // The time code the playlist shows as received ("hh:mm:ss:ff").
    virtual void set_incoming_timecode(const std::string& text) = 0;
    // A full time code the playlist starts counting from again.
    virtual void reset_timecode(const std::string& text) = 0;
    // The engine clock held at ms, or the held time moved by ms. False when
    // there is no main canvas to take it.
    virtual bool set_engine_time(int ms) = 0;
    virtual bool shift_engine_time(int ms) = 0;
    // One MIDI clock tick at the port's timestamp (ms).
    virtual void on_midi_clock(std::int32_t timestamp_ms) = 0;
};
