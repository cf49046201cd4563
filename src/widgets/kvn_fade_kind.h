// The kinds of a widget's timed value transition (kvn_value_fade). Those
// who start fades (remote control, scripts, shows) send and store the
// numbers, so each stays as it is; a number without a name here is a valid
// kind too (it runs as 0 and keeps the previous result). t is the elapsed
// fraction of the duration.
#pragma once
#include <cstdint>

enum class kvn_fade_kind : std::int32_t {
    none = 0,                      // no transition runs
    hold_then_target = 1,          // the start value, then target
    hold_then_inverse_target = 2,  // the start value, then 1 - target
    linear_to_rate = 3,            // linear from the start value to rate
    zero_then_rate_4 = 4,          // 0, then rate (as 5, 12 and 13)
    zero_then_rate_5 = 5,
    ramp_clamped = 6,         // start + rate * t, clamped to 0..1
    ramp_wrapped = 7,         // start + rate * t, wrapped into 0..1
    pingpong = 8,             // consecutive starts run on as one series
    linear_with_noise = 9,    // linear to rate plus noise of up to 0.1
    random_then_target = 10,  // a new random value every evaluation, then target
    zero_then_target = 11,    // 0, then target
    zero_then_rate_12 = 12,
    zero_then_rate_13 = 13,
};
