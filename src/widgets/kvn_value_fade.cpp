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
    const auto whole = static_cast<std::int64_t>(x);
    const double fraction = fractional_part(x);
    return whole % 2 == 0 ? fraction : 1.0 - fraction;
}

double kvn_value_fade::start(double start_time, double start_value, double target, double duration, double rate,
                             std::int32_t kind) {
    start_time_ = start_time;
    start_value_ = start_value;
    target_ = target;
    duration_ = duration;
    rate_ = rate;
    const bool same_series = double_equals(last_duration_, duration) && double_equals(last_rate_, rate);
    if (!same_series) {
        phase_base_ = start_value;
        last_rate_ = rate;
        last_duration_ = duration;
        step_count_ = 0;
    }
    ++step_count_;
    kind_ = kind;
    end_time_ = start_time + duration;
    result_ = final_value(kind);
    return result_;
}

double kvn_value_fade::final_value(std::int32_t kind) const {
    switch (kind) {
        case 0:
            return start_value_;
        case 1:
        case 10:
        case 11:
            return target_;
        case 2:
            return 1.0 - target_;
        case 3:
        case 4:
        case 5:
        case 9:
        case 12:
        case 13:
            return rate_;
        case 6:
            return clamp01(start_value_ + rate_);
        case 7:
            return fractional_part(start_value_ + rate_);
        case 8:
            return pingpong_fraction(phase_base_ + rate_ * step_count_);
        default:
            return result_;
    }
}

double kvn_value_fade::current() {
    const auto now_whole = static_cast<double>(kvn_shell::engine_time_ms());
    if (now_whole >= end_time_) {
        kind_ = 0;
        return result_;
    }
    return running_value((kvn_shell::engine_time() - start_time_) / duration_);
}

double kvn_value_fade::running_value(double t) {
    switch (kind_) {
        case 1:
        case 2:
            return start_value_;
        case 3:
            return start_value_ + (result_ - start_value_) * t;
        case 6:
            return clamp01(start_value_ + rate_ * t);
        case 7:
            return fractional_part(start_value_ + rate_ * t);
        case 8:
            return pingpong_fraction(phase_base_ + rate_ * (step_count_ - 1) + rate_ * t);
        case 9:
            return start_value_ + (result_ - start_value_) * t + fade_random().next() * 0.1 / kvn_random15::max_value;
        case 10:
            return random_fraction();
        default:
            return 0.0;
    }
}

void kvn_value_fade::stop_at_current() {
    result_ = current();
    end_time_ = static_cast<double>(kvn_shell::engine_time_ms());
}
