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
        while (local_time_ms() < owner_.due_ms_.load()) wxMilliSleep(kvn_end_of_wheel_scroll::poll_ms);
        owner_.target_.GetEventHandler()->CallAfter([gate = gate_] {
            if (kvn_end_of_wheel_scroll* owner = gate->owner.load()) owner->deliver();
        });
        owner_.waiter_.store(nullptr);
        return 0;
    }

private:
    kvn_end_of_wheel_scroll& owner_;
    std::shared_ptr<kvn_end_of_wheel_scroll::delivery_gate> gate_;
};

kvn_end_of_wheel_scroll::kvn_end_of_wheel_scroll(wxWindow& target)
    : target_(target), gate_(std::make_shared<delivery_gate>()) {
    gate_->owner.store(this);
}

kvn_end_of_wheel_scroll::~kvn_end_of_wheel_scroll() {
    gate_->owner.store(nullptr);
    due_ms_.store(0);
    while (waiter_.load()) wxMilliSleep(1);
}

void kvn_end_of_wheel_scroll::deliver() {
    wxCommandEvent ended(EVT_KVN_CANVAS_DEFERRED, wxID_ANY);
    ended.SetClientData(&saved_event_);
    target_.GetEventHandler()->ProcessEvent(ended);
}

void kvn_end_of_wheel_scroll::handle_mousewheel(const wxMouseEvent& event) {
    if (event.GetWheelRotation() == 0) return;
    due_ms_.store(local_time_ms() + delay_ms);
    saved_event_ = event;
    if (waiter_.load()) return;
    auto* caller = new end_of_wheelscroll_caller(*this);
    waiter_.store(caller);
    if (caller->Run() != wxTHREAD_NO_ERROR) {
        waiter_.store(nullptr);
        delete caller;
        throw std::runtime_error("end of wheel scroll: cannot start the waiting thread");
    }
}
