#include "app/kvn_frame_clock.h"

#include <algorithm>
#include <cmath>

#include "foundation/system/kvn_shell_state.h"
#include "widgets/kvn_frame_times.h"

double kvn_frame_interval_ms(int frame_rate) { return 1000.0 / std::clamp(frame_rate, 1, 240); }

bool kvn_frame_clock::tick(const kvn_clock_inputs& in) {
    if (!in.ready_to_render) return false;
    if (frame_in_progress_.load()) return false;
    if (quiet_for_outstanding_event()) return false;
    // With prevent_queue_flood the GUI thread must have been idle since the
    // last post.
    if (in.prevent_queue_flood && !frame_consumed_.exchange(false)) return false;
    countdown_.store(lost_event_ticks, std::memory_order_relaxed);

    if (!deadline_set_.exchange(true, std::memory_order_relaxed)) deadline_.store(in.now_ms, std::memory_order_relaxed);
    const std::int64_t correction = correction_us_.exchange(0);
    double deadline = deadline_.load(std::memory_order_relaxed) + static_cast<double>(correction) / 1000.0;
    deadline_.store(deadline, std::memory_order_relaxed);

    const double interval = kvn_frame_interval_ms(in.frame_rate);
    if (std::max(0.0, in.now_ms - deadline) + lead_ms <= interval) return false;
    catch_up_deadline(in.now_ms, interval);
    return true;
}

// A posted frame event still unhandled keeps the clock quiet for
// lost_event_ticks ticks; at the tick after that it counts as lost.
bool kvn_frame_clock::quiet_for_outstanding_event() {
    if (pending_frame_events_.load() <= 0) return false;
    if (countdown_.fetch_sub(1, std::memory_order_relaxed) > 0) return true;
    pending_frame_events_.store(0);
    return false;
}

// The next slot is one interval after the last; after a stall the target
// is the clock itself and the deadline one interval behind it, so that at
// most one frame is made up.
void kvn_frame_clock::catch_up_deadline(double now_ms, double interval_ms) {
    const double slot = deadline_.load(std::memory_order_relaxed) + interval_ms;
    const double target = now_ms > slot ? now_ms : slot;
    target_.store(target, std::memory_order_release);
    deadline_.store(std::max(slot, target - interval_ms), std::memory_order_relaxed);
}

void kvn_frame_clock::note_posted() { pending_frame_events_.fetch_add(1); }

bool kvn_frame_clock::frame_started() {
    pending_frame_events_.fetch_sub(1);
    return !frame_in_progress_.exchange(true);
}

void kvn_frame_clock::frame_finished() { frame_in_progress_.store(false); }

void kvn_frame_clock::mark_consumed() { frame_consumed_.store(true); }

void kvn_frame_clock::shift_deadline(double ms) { correction_us_.fetch_add(std::llround(ms * 1000.0)); }

void kvn_frame_clock::reset() {
    deadline_.store(0.0);
    deadline_set_.store(false);
    countdown_.store(lost_event_ticks);
    correction_us_.store(0);
    target_.store(0.0);
    pending_frame_events_.store(0);
    frame_in_progress_.store(false);
    frame_consumed_.store(false);
}

bool kvn_is_ready_to_render() {
    const bool ready =
        !kvn_shell::is_shutting_down() && !kvn_shell::rendering_suspended() && kvn_shell::canvas_width() != 0;
    if (!ready) reset_frame_times();
    return ready;
}
