// kvn_app_midi_targets: the program's answers to the MIDI receiver. Time
// code moves the main canvas's engine clock while a canvas is attached (the
// composition attaches it when it makes the receiver and takes it back
// before the canvas goes). The playlist shows no incoming time code and the
// program has no audio analyzer yet: those calls do nothing.
//
// Threads: the canvas pointer is atomic; attach on the GUI thread, the
// engine-time calls from the MIDI receive thread (the canvas applies them
// atomically).
#pragma once
#include <atomic>

#include "io/kvn_midi_targets.h"

class kvnGLCanvas;

class kvn_app_midi_targets : public kvn_midi_targets {
public:
    void attach_canvas(kvnGLCanvas* canvas) { canvas_.store(canvas); }

    void set_incoming_timecode(const std::string& text) override;
    void reset_timecode(const std::string& text) override;
    bool set_engine_time(int ms) override;
    bool shift_engine_time(int ms) override;
    void on_midi_clock(std::int32_t timestamp_ms) override;

private:
    std::atomic<kvnGLCanvas*> canvas_{nullptr};
};
