/*
 * A handshake between an owner and its worker over one mutex: requests counts the pauses asked,
 * paused says that the worker holds in stop_check, and running keeps the owner from waiting for a
 * worker that has ended.
 */
#include "media/cache/kvn_thread_pause.h"

void kvn_thread_pause::pause_and_wait() {
    std::unique_lock<std::mutex> hold(lock);
    ++requests;
    changed.wait(hold, [this] { return paused || !running; });
}

void kvn_thread_pause::resume() {
    {
        std::lock_guard<std::mutex> hold(lock);
        if (requests > 0) --requests;
    }
    changed.notify_all();
}

void kvn_thread_pause::started() {
    std::lock_guard<std::mutex> hold(lock);
    running = true;
}

void kvn_thread_pause::ended() {
    {
        std::lock_guard<std::mutex> hold(lock);
        running = false;
        paused = false;
    }
    changed.notify_all();
}

void kvn_thread_pause::wake() {
    // Taken so that a worker about to wait sees what was set before.
    { const std::lock_guard<std::mutex> hold(lock); }
    changed.notify_all();
}

void kvn_thread_pause::stop_check(const std::function<bool()>& leave) {
    std::unique_lock<std::mutex> hold(lock);
    if (requests == 0 || leave()) return;
    // Announces the hold that pause_and_wait waits for. leave is called with the lock held, so it
    // must not call into this object.
    paused = true;
    changed.notify_all();
    changed.wait(hold, [this, &leave] { return requests == 0 || leave(); });
    paused = false;
}

bool kvn_thread_pause::is_paused() const {
    std::lock_guard<std::mutex> hold(lock);
    return paused;
}
