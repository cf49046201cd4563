// kvn_value_fade: a widget's timed value transition, evaluated against the
// engine time (milliseconds, advanced once per drawn frame).
//
// start() begins a transition of a kind (kvn_fade_kind.h); current() gives
// the value for the engine time of this frame and, once the end time has
// passed, the final value (the result) and ends the transition (kind none).
// Kinds:
//   1  hold the start value, then jump to target
//   2  hold the start value, then jump to 1 - target
//   3  linear from the start value to rate
//   4, 5  0, then rate            6  start + rate * t, clamped to 0..1
//   7  start + rate * t, wrapped into 0..1
//   8  ping-pong: consecutive starts with the same duration and rate run on
//      as one series (0 -> 1 -> 0 ...) from the series' first start value
//   9  linear to rate plus random noise of up to 0.1
//   10 a new random value every evaluation, then target
//   11 0, then target              12, 13  0, then rate
// t is the elapsed fraction of the duration. Any other kind runs as 0 and
// keeps the previous result.
//
// The widget that owns the record applies it in its per-frame update.
// GUI thread only.
#pragma once
#include <cstdint>

#include "widgets/kvn_fade_kind.h"

class kvn_value_fade {
public:
    // Starts a transition; start_time is the engine time in whole
    // milliseconds. Returns the final value.
    double start(double start_time, double start_value, double target, double duration, double rate,
                 kvn_fade_kind kind);

    // The value for the current engine time; ends the transition (kind none)
    // and returns the result when the end time has passed.
    double current();

    // Ends the transition at the value it has now: the next evaluation
    // returns that value and ends it.
    void stop_at_current();

    bool is_running() const { return kind_ != kvn_fade_kind::none; }
    kvn_fade_kind kind() const { return kind_; }
    std::int32_t step_count() const { return step_count_; }
    double phase_base() const { return phase_base_; }
    double end_time() const { return end_time_; }
    double result() const { return result_; }

private:
    double final_value(kvn_fade_kind kind) const;
    double running_value(double t);

    double start_value_ = 0.0;
    double start_time_ = 0.0;
    double target_ = 0.0;
    double rate_ = 0.0;
    double duration_ = 0.0;
    kvn_fade_kind kind_ = kvn_fade_kind::none;
    std::int32_t step_count_ = 0;
    double phase_base_ = 0.0;
    double last_rate_ = 0.0;
    double last_duration_ = 0.0;
    double end_time_ = 0.0;
    double result_ = 0.0;
};

// Runs 0 -> 1 for x in [0, 1), 1 -> 0 in [1, 2), and so on: the fractional
// part of x when its whole part is even, 1 minus it when odd.
double pingpong_fraction(double x);
