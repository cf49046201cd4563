// kvn_frame_clock: the state of the frame clock and its due test. The main
// canvas owns its clock and hands it to its timer. The clock
// thread (the millisecond timer) runs tick() on every tick and posts a frame
// event to the main canvas when it answers true; the GUI thread reports the
// frames it draws and when it has become idle.
//
// Threads: every member is an atomic. tick() runs on one thread at a time
// (the clock thread); shift_deadline() may be called from any thread; the
// frame_* and mark_consumed() calls come from the GUI thread.
#pragma once
#include <atomic>
#include <cstdint>

// 1000 / the frame rate, with the frame rate held to 1..240 so that a
// hand-edited rate of 0 or less (or an absurd one) gives a usable interval.
double kvn_frame_interval_ms(int frame_rate);

// What a tick reads from the world, gathered by the caller.
struct kvn_clock_inputs {
    bool ready_to_render = true;       // kvn_is_ready_to_render()
    double now_ms = 0.0;               // the steady clock (kvn_audiomanager::clock_ms)
    int frame_rate = 30;               // (/performance/, framerate)
    bool prevent_queue_flood = false;  // (/performance/, prevent_queue_flood)
};

class kvn_frame_clock {
public:
    // Ticks that a posted, unhandled frame event keeps the clock quiet.
    static constexpr int lost_event_ticks = 100;
    // A frame is due this long before a full interval has passed.
    static constexpr double lead_ms = 10.0;

    // The due test: true when a frame event must be posted now. A pure
    // function of the clock state and the inputs; it also sets target().
    // The caller posts the event and then calls note_posted().
    bool tick(const kvn_clock_inputs& in);
    void note_posted();

    // GUI thread, at the start of every frame (whatever event started it):
    // one posted event fewer. False when a frame is already being drawn
    // further up the call stack: the caller returns at once and does not
    // call frame_finished().
    bool frame_started();
    // GUI thread, when a frame that frame_started() let in ends (also by
    // an exception).
    void frame_finished();
    // GUI thread: it has become idle since the last post (prevent_queue_flood).
    void mark_consumed();

    // Any thread: moves the deadline by ms at the next due test. Amounts are
    // kept in whole microseconds; none is lost between adders and the clock.
    void shift_deadline(double ms);

    // The frame time handed over with the last posted frame event (ms on
    // the steady clock).
    double target() const { return target_.load(std::memory_order_acquire); }
    double deadline() const { return deadline_.load(std::memory_order_relaxed); }
    int pending_frame_events() const { return pending_frame_events_.load(); }
    bool frame_in_progress() const { return frame_in_progress_.load(); }

    // Back to the state at start. For tests.
    void reset();

private:
    bool quiet_for_outstanding_event();
    void catch_up_deadline(double now_ms, double interval_ms);

    std::atomic<double> deadline_{0.0};
    std::atomic<bool> deadline_set_{false};
    std::atomic<int> countdown_{lost_event_ticks};
    std::atomic<std::int64_t> correction_us_{0};
    std::atomic<double> target_{0.0};
    std::atomic<int> pending_frame_events_{0};
    std::atomic<bool> frame_in_progress_{false};
    std::atomic<bool> frame_consumed_{false};
};

// True when the program is not shutting down, rendering is not suspended
// and the main canvas has a width. When it answers false it first empties
// the measured frame times (reset_frame_times). Any thread.
bool kvn_is_ready_to_render();
