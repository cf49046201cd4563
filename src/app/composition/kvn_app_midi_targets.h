// kvn_app_midi_targets: the program's answers to the MIDI receiver. Time
// code moves the main canvas's engine clock while a canvas is attached (the
// composition attaches it when it makes the receiver and takes it back
// before the canvas goes) and goes to the playlist while one is attached
// (the playlist wiring attaches it when it makes the playlist and takes it
// back before the playlist goes). Clock ticks go to the audio analyzer
// while one is attached (its wiring attaches it when it makes it and takes
// it back before it goes).
//
// Threads: the canvas pointer is atomic; attach on the GUI thread, the
// engine-time calls from the MIDI receive thread (the canvas applies them
// atomically). The playlist pointer is guarded by playlist_lock, held
// while a time code is handed in, so the playlist cannot go meanwhile; the
// analyzer pointer likewise by analyzer_lock.
#pragma once
#include <atomic>
#include <mutex>

#include "io/kvn_midi_targets.h"

class kvnGLCanvas;
class kvn_audioanalyzer;
class kvn_playlist;

class kvn_app_midi_targets : public kvn_midi_targets {
public:
    void attach_canvas(kvnGLCanvas* canvas) { canvas_.store(canvas); }
    // GUI thread; null takes the playlist back (waiting for a time code
    // being handed in).
    void attach_playlist(kvn_playlist* playlist);
    // GUI thread; null takes the analyzer back (waiting for a tick being
    // handed in).
    void attach_analyzer(kvn_audioanalyzer* analyzer);

    void set_incoming_timecode(const std::string& text) override;
    void reset_timecode(const std::string& text) override;
    bool set_engine_time(int ms) override;
    bool shift_engine_time(int ms) override;
    void on_midi_clock(std::int32_t timestamp_ms) override;

private:
    std::atomic<kvnGLCanvas*> canvas_{nullptr};
    std::mutex playlist_lock;
    kvn_playlist* playlist_ = nullptr;
    std::mutex analyzer_lock;
    kvn_audioanalyzer* analyzer_ = nullptr;
};
