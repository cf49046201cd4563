#include "startup/kvn_end_of_wheel_scroll.h"

#include <stdexcept>

#include <wx/thread.h>
#include <wx/time.h>
#include <wx/window.h>

#include "startup/kvn_custom_events.h"

namespace {
std::int64_t local_time_ms() { return wxGetLocalTimeMillis().GetValue(); }
}  // namespace

// Waits until the due time, then queues the end-of-wheel event. Detached:
// it deletes itself when Entry returns.
class end_of_wheelscroll_caller : public wxThread {
public:
    explicit end_of_wheelscroll_caller(kvn_end_of_wheel_scroll& owner) : wxThread(wxTHREAD_DETACHED), owner_(owner) {}

protected:
    ExitCode Entry() override {
        while (local_time_ms() < owner_.due_ms_.load()) wxMilliSleep(kvn_end_of_wheel_scroll::poll_ms);
        wxCommandEvent ended(EVT_KVN_CANVAS_DEFERRED, wxID_ANY);
        ended.SetClientData(&owner_.saved_event_);
        owner_.target_.GetEventHandler()->AddPendingEvent(ended);
        owner_.waiter_.store(nullptr);
        return 0;
    }

private:
    kvn_end_of_wheel_scroll& owner_;
};

kvn_end_of_wheel_scroll::~kvn_end_of_wheel_scroll() {
    due_ms_.store(0);
    while (waiter_.load()) wxMilliSleep(1);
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
