// kvn_osc_frame_timer: what the clock nudge needs of the frame timer above
// the OSC object: the steady clock the frames are timed by, and the
// correction of the next frame deadline. The composition implements it over
// the main canvas's frame clock.
//
// Threads: both calls come from the OSC receive thread; shift_frame_deadline
// must be safe against the frame timer's own thread.
#pragma once

class kvn_osc_frame_timer {
public:
    virtual ~kvn_osc_frame_timer() = default;

    // The steady clock in milliseconds.
    virtual double steady_clock_ms() = 0;
    // Moves the next frame deadline by ms (positive: later).
    virtual void shift_frame_deadline(double ms) = 0;
};
