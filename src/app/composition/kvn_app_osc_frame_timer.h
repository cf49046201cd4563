// kvn_app_osc_frame_timer: the main canvas's frame clock as the OSC
// object's frame timer: a master's clock nudges move its next deadline,
// timed by the audio manager's steady clock. Without an attached canvas the
// nudges go nowhere.
//
// Threads: attach on the GUI thread (the composition attaches the canvas
// when it makes the OSC object and takes it back after the object is gone);
// the other calls from the OSC receive thread.
#pragma once
#include <atomic>

#include "net/osc/kvn_osc_frame_timer.h"

class kvnGLCanvas;

class kvn_app_osc_frame_timer : public kvn_osc_frame_timer {
public:
    void attach_canvas(kvnGLCanvas* canvas) { canvas_.store(canvas); }

    double steady_clock_ms() override;
    void shift_frame_deadline(double ms) override;

private:
    std::atomic<kvnGLCanvas*> canvas_{nullptr};
};
