/*
 * Chooses the time a frame is drawn for, moves the shell's engine time to it and decides whether
 * the frame is drawn.
 */
#include "app/kvn_frame_timing.h"

#include <cmath>

#include "app/kvn_frame_clock.h"
#include "foundation/system/kvn_shell_state.h"

void kvn_frame_timing::set_engine_time(int ms) {
    hold_.store(hold_frames);
    target_.store(static_cast<double>(ms));
}

void kvn_frame_timing::shift_engine_time(int ms) {
    hold_.store(hold_frames);
    double current = target_.load();
    // A failed exchange reloads current, so the shift is added to the newest target. Truncation
    // drops the fraction: 100.7 shifted by 5 gives 105.
    while (!target_.compare_exchange_weak(current, std::trunc(current + ms))) {
    }
}

// While an external source holds the engine time its target stays and the
// hold counts down; otherwise the clock's target becomes the target time.
double kvn_frame_timing::take_target_time(double timer_target) {
    double seen_target = target_.load();
    int hold = hold_.load();
    if (hold == 0) {
        // No retry: failure means that an external time has just arrived, and the load below
        // returns it.
        target_.compare_exchange_strong(seen_target, timer_target);
        return target_.load();
    }
    // A failed exchange reloads hold, so a hold just renewed to 250 drops to 249 and is not
    // overwritten by an old count.
    while (hold > 0 && !hold_.compare_exchange_weak(hold, hold - 1)) {
    }
    return target_.load();
}

kvn_frame_begin kvn_frame_timing::begin_frame(double timer_target, bool realtime_clock, int frame_rate,
                                              bool live_redraw) {
    const double target = take_target_time(timer_target);
    const double engine_time = realtime_clock ? target : kvn_shell::engine_time() + kvn_frame_interval_ms(frame_rate);
    kvn_shell::set_engine_time(engine_time);
    // A skipped frame has already moved the engine time, but leaves the frame counter alone.
    if (!live_redraw && kvn_shell::next_frame_time() > engine_time) return {false, engine_time};
    kvn_shell::advance_frame_counter();
    return {true, engine_time};
}

void kvn_frame_timing::after_live_redraw(int frame_rate) {
    kvn_shell::set_next_frame_time(kvn_shell::engine_time() + kvn_frame_interval_ms(frame_rate));
}

void kvn_frame_timing::reset() {
    hold_.store(0);
    target_.store(0.0);
}

std::int64_t kvn_pacing_sleep_us(std::int64_t engine_time_int, double clock_ms) {
    const double early_ms = static_cast<double>(engine_time_int) - clock_ms;
    // Engine time 1005 against clock 1001.5 is 3.5 ms early and gives 3500.
    if (early_ms <= 0.0 || early_ms >= 10.0) return 0;
    return static_cast<std::int64_t>(early_ms * 1000.0);
}
