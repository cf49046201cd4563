/*
 * Polls for termination requests on its own thread and queues the given close on the GUI thread
 * for each one.
 */
#include "app/kvn_signal_close_watcher.h"

#include <utility>

#include <wx/app.h>

#include "platform/signals/kvn_termination_signals.h"

kvn_signal_close_watcher::kvn_signal_close_watcher(std::function<void()> close) : close_(std::move(close)) {}

kvn_signal_close_watcher::~kvn_signal_close_watcher() { stop(); }

void kvn_signal_close_watcher::start() {
    // stopping_ is not set back, so a stopped watcher cannot be started again.
    if (waiter_.joinable() || stopping_.load()) return;
    waiter_ = std::thread([this] { run(); });
}

void kvn_signal_close_watcher::stop() {
    // Set before the join, or run would not leave its loop.
    stopping_.store(true);
    if (waiter_.joinable()) waiter_.join();
}

void kvn_signal_close_watcher::run() {
    while (!stopping_.load()) {
        if (!kvn_termination_signals::wait_for_request(poll_interval_ms)) continue;
        if (wxTheApp) wxTheApp->CallAfter(close_);
    }
}
