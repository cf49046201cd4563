// kvn_frame_timing: the time rules of one frame on the GUI thread. Before a
// frame is drawn it takes its target time (the clock's, or an external time
// source's while that holds the engine time), advances the engine time,
// decides whether the frame is skipped and counts the drawn frame.
//
// An external time source (MIDI time code, on its receive thread) sets or
// shifts the target time; it then owns the engine time for hold_frames
// frames after its last message.
//
// Threads: the hold counter and the target time are atomics. The external
// source writes the hold counter before the target time, and the frame
// replaces the target time only by a compare-exchange against the value it
// read before the hold counter, so a time set while a frame runs is never
// overwritten by the clock's.
#pragma once
#include <atomic>
#include <cstdint>

struct kvn_frame_begin {
    bool draw = false;         // false: the frame ends here (skipped)
    double engine_time = 0.0;  // the engine time after the frame's advance (ms)
};

class kvn_frame_timing {
public:
    static constexpr int hold_frames = 250;

    // External time source: hold the engine time at ms (set), or move the
    // held target time by ms, truncated to whole milliseconds (shift).
    void set_engine_time(int ms);
    void shift_engine_time(int ms);

    // GUI thread, before a frame is drawn. timer_target is the clock's
    // target (kvn_frame_clock::target); realtime_clock false records in
    // fixed frame times (one interval per frame); live_redraw marks the
    // quick redraw of a live capture frame, which is never skipped. Sets the
    // engine time and, when the frame is drawn, advances the frame counter.
    kvn_frame_begin begin_frame(double timer_target, bool realtime_clock, int frame_rate, bool live_redraw);

    // GUI thread, after a quick redraw: timer frames are skipped until the
    // engine time reaches one interval past the current one.
    void after_live_redraw(int frame_rate);

    int hold_counter() const { return hold_.load(); }
    double target_time() const { return target_.load(); }

    // Back to the state at start. For tests.
    void reset();

private:
    double take_target_time(double timer_target);

    std::atomic<int> hold_{0};
    std::atomic<double> target_{0.0};
};

// The pacing sleep of a frame in microseconds: how long the GUI thread
// waits before it presents a frame whose engine time (whole ms) lies less
// than 10 ms ahead of the steady clock (clock_ms); 0 for a frame that is
// 10 ms or more early, or late.
std::int64_t kvn_pacing_sleep_us(std::int64_t engine_time_int, double clock_ms);
