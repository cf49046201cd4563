/*
 * Computes a value that changes with engine time. start() records the parameters and works out the
 * final value at once; current() then either evaluates the running formula or, from the end time
 * on, hands out the stored result and marks the transition finished. Running and final formulas
 * are two separate switches over the kind, so a new kind needs a case in both.
 */
#include "widgets/kvn_value_fade.h"

#include <algorithm>
#include <cmath>

#include "foundation/math/kvn_float_compare.h"
#include "foundation/system/kvn_shell_state.h"
#include "widgets/kvn_random15.h"

namespace {

double fractional_part(double x) { return x - std::floor(x); }

double clamp01(double x) { return std::clamp(x, 0.0, 1.0); }

double random_fraction() { return fade_random().next() / static_cast<double>(kvn_random15::max_value); }

}  // namespace

double pingpong_fraction(double x) {
    // For example, 0.7 stays 0.7, 1.2 gives 1 - 0.2 = 0.8, and 2.3 gives 0.3 again.
    const auto whole = static_cast<std::int64_t>(x);
    const double fraction = fractional_part(x);
    return whole % 2 == 0 ? fraction : 1.0 - fraction;
}

double kvn_value_fade::start(double start_time, double start_value, double target, double duration, double rate,
                             kvn_fade_kind kind) {
    start_time_ = start_time;
    start_value_ = start_value;
    target_ = target;
    duration_ = duration;
    rate_ = rate;
    // Only duration and rate decide whether the series goes on; a change in either takes the new
    // start value as base and counts from zero.
    const bool same_series = double_equals(last_duration_, duration) && double_equals(last_rate_, rate);
    if (!same_series) {
        phase_base_ = start_value;
        last_rate_ = rate;
        last_duration_ = duration;
        step_count_ = 0;
    }
    // Must come before final_value(), which reads the count. With phase_base_ 0.2 and rate 0.5 the
    // first start ends at 0.7, the second at pingpong_fraction(1.2) = 0.8.
    ++step_count_;
    kind_ = kind;
    end_time_ = start_time + duration;
    result_ = final_value(kind);
    return result_;
}

double kvn_value_fade::final_value(kvn_fade_kind kind) const {
    switch (kind) {
        case kvn_fade_kind::none: return start_value_;
        case kvn_fade_kind::hold_then_target:
        case kvn_fade_kind::random_then_target:
        case kvn_fade_kind::zero_then_target: return target_;
        case kvn_fade_kind::hold_then_inverse_target: return 1.0 - target_;
        case kvn_fade_kind::linear_to_rate:
        case kvn_fade_kind::zero_then_rate_4:
        case kvn_fade_kind::zero_then_rate_5:
        case kvn_fade_kind::linear_with_noise:
        case kvn_fade_kind::zero_then_rate_12:
        case kvn_fade_kind::zero_then_rate_13: return rate_;
        case kvn_fade_kind::ramp_clamped: return clamp01(start_value_ + rate_);
        // 0.8 + 0.5 wraps to 0.3; a sum of exactly 1 gives 0.
        case kvn_fade_kind::ramp_wrapped: return fractional_part(start_value_ + rate_);
        case kvn_fade_kind::pingpong: return pingpong_fraction(phase_base_ + rate_ * step_count_);
        // result_ still holds the previous result here, since start() assigns it only after this
        // call returns.
        default: return result_;
    }
}

double kvn_value_fade::current() {
    const auto now_whole = static_cast<double>(kvn_shell::engine_time_ms());
    // Tested before the division below, so a zero duration yields the result as soon as the start
    // time is reached.
    if (now_whole >= end_time_) {
        kind_ = kvn_fade_kind::none;
        return result_;
    }
    return running_value((kvn_shell::engine_time() - start_time_) / duration_);
}

double kvn_value_fade::running_value(double t) {
    switch (kind_) {
        case kvn_fade_kind::hold_then_target:
        case kvn_fade_kind::hold_then_inverse_target: return start_value_;
        case kvn_fade_kind::linear_to_rate: return start_value_ + (result_ - start_value_) * t;
        case kvn_fade_kind::ramp_clamped: return clamp01(start_value_ + rate_ * t);
        case kvn_fade_kind::ramp_wrapped: return fractional_part(start_value_ + rate_ * t);
        // step_count_ already includes this start, hence the minus 1: the run begins where the
        // previous one ended and meets final_value() at t = 1.
        case kvn_fade_kind::pingpong: return pingpong_fraction(phase_base_ + rate_ * (step_count_ - 1) + rate_ * t);
        case kvn_fade_kind::linear_with_noise:
            return start_value_ + (result_ - start_value_) * t + fade_random().next() * 0.1 / kvn_random15::max_value;
        case kvn_fade_kind::random_then_target: return random_fraction();
        default: return 0.0;
    }
}

void kvn_value_fade::stop_at_current() {
    // The value has to be read before end_time_ moves, or current() would return the old result. A
    // running kind_ stays set, so is_running() holds until the next current().
    result_ = current();
    end_time_ = static_cast<double>(kvn_shell::engine_time_ms());
}
