// kvn_audio_tempo: the audio analyzer's tempo (beats per minute) from one of
// three sources: the beat detector (automatic), taps of the tap button
// (manual) or MIDI clock ticks.
//
// Taps: six taps or more give 60000 / the mean interval; with six or more
// stored the list empties 10 s after the last tap (the tempo stays). A tap
// more than 10 s after the previous one starts a new list, so old taps
// never mix with new ones. MIDI clock: the last 24 ticks (24 a quarter
// note) give the tempo from their 23 intervals, rounded to a whole bpm.
// Without enough taps or ticks the tempo keeps its value (60 at first).
//
// Threads: on_midi_clock on the MIDI receive thread (under the tick lock);
// everything else on the GUI thread.
#pragma once
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

class kvn_audio_beat_detector;

class kvn_audio_tempo {
public:
    enum source : int { automatic = 0, manual = 1, midi_sync = 2 };
    static constexpr std::size_t clock_ticks = 24;
    // Taps beyond this many are not taken until the list empties.
    static constexpr std::size_t full_taps = 6;
    static constexpr float tap_timeout_ms = 10000.0f;
    static constexpr float initial_bpm = 60.0f;

    void add_tap(float now_ms);
    std::size_t tap_count() const { return taps_.size(); }
    bool taps_full() const { return taps_.size() >= full_taps; }
    void on_midi_clock(std::uint32_t timestamp_ms);

    // The tempo from the source (any other value keeps it); stored and returned.
    float compute(int from, float now_ms, kvn_audio_beat_detector& detector);
    float bpm() const { return bpm_; }

private:
    void compute_from_taps(float now_ms);
    void compute_from_clock();

    float bpm_ = initial_bpm;
    std::vector<float> taps_;
    std::mutex ticks_lock_;
    std::deque<float> ticks_;
};
