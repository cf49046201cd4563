// kvn_timer: the frame clock's timer. PortTime calls kvn_timer_tick every
// millisecond on its own thread (the clock thread); the tick runs Notify of
// the active timer, which decides with the frame clock it was made with
// whether a frame is due and, if so, calls the post function that the timer
// was made with (the main canvas queues its frame event there).
//
// The first Notify, made directly by the canvas, starts PortTime; PortTime
// is never stopped. The toolkit's own timer is never started: Stop stops
// nothing.
//
// Threads: activate, deactivate and the destructor come from the GUI
// thread, never from the post function. Once deactivate or the destructor
// has returned, no tick is inside Notify of that timer.
#pragma once
#include <cstdint>
#include <functional>

#include <wx/timer.h>

#include "foundation/config/kvn_config.h"

class kvn_frame_clock;

class kvn_timer : public wxTimer {
public:
    // The toolkit's timer with itself as owner. A test or the canvas passes
    // its frame clock and the settings store the clock's inputs are read
    // from on every tick (both must outlive the timer) and the function
    // that queues one frame event.
    kvn_timer(kvn_frame_clock& clock, kvn_config& config, std::function<void()> post_frame);
    ~kvn_timer() override;
    kvn_timer(const kvn_timer&) = delete;
    kvn_timer& operator=(const kvn_timer&) = delete;

    // Starts PortTime's periodic callback (kvn_timer_tick) with the given
    // resolution in milliseconds (at least 1); the one-shot flag is ignored.
    // True; throws std::runtime_error when PortTime cannot start (Notify
    // reports that as its fault).
    bool Start(int milliseconds = -1, bool oneShot = false) override;
    // The due test; exceptions are reported once (S021) and swallowed so
    // the clock keeps running.
    void Notify() override;

    // Makes this the timer that the ticks notify, or no timer at all.
    void activate();
    void deactivate();

private:
    void run_due_test();

    kvn_frame_clock& clock_;
    kvn_config& config_;
    std::function<void()> post_frame_;
};

// PortTime's callback (a PtCallback; the time stamp is a PtTimestamp):
// unless the program is shutting down, notifies the active timer. Runs on
// the clock thread. <porttime.h> has no include guard, so it is not
// included here.
void kvn_timer_tick(std::int32_t timestamp, void* user_data);
