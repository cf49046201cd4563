// Tells a window (the main canvas) that a mouse-wheel gesture has ended:
// one second after the last wheel event, a waiting thread has the GUI
// thread send one EVT_KVN_CANVAS_DEFERRED to the window, with the address of
// the saved copy of the last wheel event as client data. Wheel events that
// arrive while the thread waits only move the due time, so a burst gives
// one event.
//
// Threads: construction, destruction, handle_mousewheel and saved_event on
// the GUI thread. The due time and the slot of the waiting thread are shared
// under one lock: the GUI thread moves the due time and starts a thread when
// the slot is empty; the waiting thread, when it finds the due time passed,
// empties the slot before it leaves the lock, so a wheel event after that
// starts a new thread and no gesture ends without its event. The waiting
// thread then queues a call on the window's handler through the toolkit's
// thread-safe queue; the GUI thread runs it and sends the event only while
// this object lives, so the client data never points into a destroyed
// object (the event of a gesture that was still running or not yet
// delivered when the object went is dropped). The window must outlive the
// object; the destructor waits for every waiting thread to end.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include <wx/event.h>

class wxThread;
class wxWindow;

class kvn_end_of_wheel_scroll {
public:
    // How long after the last wheel event the gesture counts as ended, and
    // how often the waiting thread looks at the clock.
    static constexpr std::int64_t delay_ms = 1000;
    static constexpr int poll_ms = 10;

    explicit kvn_end_of_wheel_scroll(wxWindow& target);
    ~kvn_end_of_wheel_scroll();
    kvn_end_of_wheel_scroll(const kvn_end_of_wheel_scroll&) = delete;
    kvn_end_of_wheel_scroll& operator=(const kvn_end_of_wheel_scroll&) = delete;

    // For every mouse event with a wheel rotation: pushes the due time to
    // now + delay_ms, saves a copy of the event and starts the waiting
    // thread when none runs. Other events are ignored.
    void handle_mousewheel(const wxMouseEvent& event);

    // The saved copy of the last wheel event (the event's client data).
    const wxMouseEvent& saved_event() const { return saved_event_; }

    bool waiting() const;

private:
    friend class end_of_wheelscroll_caller;

    // What a queued call finds when the GUI thread runs it: the object while
    // it lives, null after.
    struct delivery_gate {
        std::atomic<kvn_end_of_wheel_scroll*> owner;
    };

    // On the GUI thread: sends the event to the window.
    void deliver();

    // The waiting thread: true when the due time has passed, and then its
    // slot is empty.
    bool finish_if_due();

    wxWindow& target_;
    wxMouseEvent saved_event_;
    std::shared_ptr<delivery_gate> gate_;
    mutable std::mutex wait_lock_;  // guards due_ms_ and waiter_
    std::int64_t due_ms_ = 0;
    wxThread* waiter_ = nullptr;
    // Waiting threads that may still touch this object; the destructor
    // waits until none is left.
    std::atomic<int> running_{0};
};
