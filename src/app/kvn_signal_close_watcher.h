// Turns SIGTERM and SIGINT into the program's normal close: a thread waits
// on the pipe of kvn_termination_signals (installed by the caller) and,
// when a signal arrived, hands the close to the GUI thread with
// wxTheApp->CallAfter. A signal that arrives after install but before the
// event loop runs is not lost: its byte waits in the pipe, and CallAfter
// queues the close until the loop processes pending events. The
// application also asks kvn_termination_signals::requested() once its
// start-up has finished and closes at once when it is set.
//
// Threads: construct, start, stop and destroy on the GUI thread; the close
// runs on the GUI thread.
#pragma once
#include <atomic>
#include <functional>
#include <thread>

class kvn_signal_close_watcher {
public:
    // How long the waiting thread sleeps at most before it looks whether it
    // must stop.
    static constexpr int poll_interval_ms = 100;

    explicit kvn_signal_close_watcher(std::function<void()> close);
    ~kvn_signal_close_watcher();  // stops
    kvn_signal_close_watcher(const kvn_signal_close_watcher&) = delete;
    kvn_signal_close_watcher& operator=(const kvn_signal_close_watcher&) = delete;

    // Starts the waiting thread (once; later calls do nothing).
    void start();

    // Ends the waiting thread and joins it; a close already handed over
    // stays queued. Later calls do nothing.
    void stop();

private:
    void run();

    std::function<void()> close_;
    std::atomic<bool> stopping_{false};
    std::thread waiter_;
};
