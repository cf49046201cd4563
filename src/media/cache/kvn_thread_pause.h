// kvn_thread_pause: lets the GUI thread hold a worker thread at its next
// stop check and let it go again: the media cache pauses its compression
// thread and cache loader while a picture folder reloads. Pauses nest; the
// worker goes on when the last one is resumed, or when it is told to stop.
//
// Threads: pause_and_wait, resume, started and wake on the thread that owns
// the worker; stop_check and ended on the worker.
#pragma once
#include <condition_variable>
#include <functional>
#include <mutex>

class kvn_thread_pause {
public:
    // Asks for a pause and returns once the worker holds at a stop check, or
    // at once when the worker does not run.
    void pause_and_wait();
    // Ends one pause.
    void resume();
    // The worker runs from now on (before it is started) / has ended.
    void started();
    void ended();
    // Lets a held worker look at its leave condition again.
    void wake();
    // The worker's stop check: holds while a pause is asked, unless (or
    // until) leave answers true (a stop request, for instance).
    void stop_check(const std::function<bool()>& leave);
    bool is_paused() const;

private:
    mutable std::mutex lock;
    std::condition_variable changed;
    int requests = 0;
    bool paused = false;
    bool running = false;
};
