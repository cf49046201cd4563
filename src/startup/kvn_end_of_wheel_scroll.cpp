/*
 * Turns a burst of wheel events into one notification. The GUI thread keeps moving a due time, a
 * detached thread polls it, and the delivery returns to the GUI thread as a queued call. That call
 * reaches the object through a shared gate, not a reference, since it may run after the object is
 * gone.
 */
#include "startup/kvn_end_of_wheel_scroll.h"

#include <stdexcept>

#include <wx/thread.h>
#include <wx/time.h>
#include <wx/window.h>

#include "startup/kvn_custom_events.h"

namespace {
std::int64_t local_time_ms() { return wxGetLocalTimeMillis().GetValue(); }
}  // namespace

// Waits until the due time, then queues the delivery on the GUI thread.
// Detached: it deletes itself when Entry returns.
class end_of_wheelscroll_caller : public wxThread {
public:
    explicit end_of_wheelscroll_caller(kvn_end_of_wheel_scroll& owner)
        : wxThread(wxTHREAD_DETACHED), owner_(owner), gate_(owner.gate_) {}

protected:
    ExitCode Entry() override {
        while (!owner_.finish_if_due()) wxMilliSleep(kvn_end_of_wheel_scroll::poll_ms);
        owner_.target_.GetEventHandler()->CallAfter([gate = gate_] {
            if (kvn_end_of_wheel_scroll* owner = gate->owner.load()) owner->deliver();
        });
        // The last touch of the owner: its destructor may run from here on.
        owner_.running_.fetch_sub(1);
        return 0;
    }

private:
    kvn_end_of_wheel_scroll& owner_;
    // Shared ownership keeps the gate readable for a queued call that outlives the object.
    std::shared_ptr<kvn_end_of_wheel_scroll::delivery_gate> gate_;
};

kvn_end_of_wheel_scroll::kvn_end_of_wheel_scroll(wxWindow& target)
    : target_(target), gate_(std::make_shared<delivery_gate>()) {
    gate_->owner.store(this);
}

kvn_end_of_wheel_scroll::~kvn_end_of_wheel_scroll() {
    gate_->owner.store(nullptr);
    {
        const std::lock_guard guard(wait_lock_);
        // Zero lies before any clock reading, so the waiting thread finishes at its next poll
        // instead of sitting out the rest of the second.
        due_ms_ = 0;
    }
    while (running_.load() > 0) wxMilliSleep(1);
}

bool kvn_end_of_wheel_scroll::waiting() const {
    const std::lock_guard guard(wait_lock_);
    return waiter_ != nullptr;
}

bool kvn_end_of_wheel_scroll::finish_if_due() {
    const std::lock_guard guard(wait_lock_);
    if (local_time_ms() < due_ms_) return false;
    waiter_ = nullptr;
    return true;
}

void kvn_end_of_wheel_scroll::deliver() {
    wxCommandEvent ended(EVT_KVN_CANVAS_DEFERRED, wxID_ANY);
    // ProcessEvent returns only after the handlers have run, so the member's address stays valid
    // while they use it.
    ended.SetClientData(&saved_event_);
    target_.GetEventHandler()->ProcessEvent(ended);
}

void kvn_end_of_wheel_scroll::handle_mousewheel(const wxMouseEvent& event) {
    if (event.GetWheelRotation() == 0) return;
    saved_event_ = event;
    const std::lock_guard guard(wait_lock_);
    // Wheel events at 0, 400 and 900 ms move the due time to 1000, 1400 and 1900 ms: one thread,
    // one delivery after 1900.
    due_ms_ = local_time_ms() + delay_ms;
    if (waiter_) return;
    auto* caller = new end_of_wheelscroll_caller(*this);
    waiter_ = caller;
    // Counted while the lock is held: the new thread needs that lock first, so it cannot lower the
    // count before it was raised.
    running_.fetch_add(1);
    // The thread waits for this lock before it reads the due time.
    if (caller->Run() != wxTHREAD_NO_ERROR) {
        // A detached thread that never ran does not delete itself, so it is deleted here; the
        // emptied slot lets the next wheel event try again.
        waiter_ = nullptr;
        running_.fetch_sub(1);
        delete caller;
        throw std::runtime_error("end of wheel scroll: cannot start the waiting thread");
    }
}
