// Tells a window (the main canvas) that a mouse-wheel gesture has ended:
// one second after the last wheel event, a waiting thread has the GUI
// thread send one EVT_KVN_CANVAS_DEFERRED to the window, with the address of
// the saved copy of the last wheel event as client data. Wheel events that
// arrive while the thread waits only move the due time, so a burst gives
// one event.
//
// Threads: construction, destruction, handle_mousewheel and saved_event on
// the GUI thread. The waiting thread reads only the due time and queues a
// call on the window's handler through the toolkit's thread-safe queue; the
// GUI thread runs it and sends the event only while this object lives, so
// the client data never points into a destroyed object (the event of a
// gesture that was still running or not yet delivered when the object went
// is dropped). The window must outlive the object; the destructor waits
// for a running thread to end.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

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

    bool waiting() const { return waiter_.load() != nullptr; }

private:
    friend class end_of_wheelscroll_caller;

    // What a queued call finds when the GUI thread runs it: the object while
    // it lives, null after.
    struct delivery_gate {
        std::atomic<kvn_end_of_wheel_scroll*> owner;
    };

    // On the GUI thread: sends the event to the window.
    void deliver();

    wxWindow& target_;
    wxMouseEvent saved_event_;
    std::shared_ptr<delivery_gate> gate_;
    std::atomic<std::int64_t> due_ms_{0};
    std::atomic<wxThread*> waiter_{nullptr};
};
