#include "widgets/events/kvn_eventreceiver_dispatch.h"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "foundation/report/kvn_exception_text.h"
#include "foundation/report/kvn_report.h"
#include "widgets/events/kvn_mutual_exclusive_eventreceiver.h"

namespace {

void report_receiver_failure(const char* kind, const std::string& what) {
    KVN_INFO(std::string("error in ") + kind + " event receiver: " + what);
}

template <class E>
using receiver_of = kvn_mutual_exclusive_eventreceiver<E>;

// Removes the queue entry of a receiver that threw: the one at its
// position, or its first one when the receiver moved itself meanwhile.
template <class E>
void drop_failed_entry(receiver_of<E>* receiver, std::size_t position) {
    auto& queue = receiver_of<E>::exclusive_queue();
    if (position < queue.size() && queue[position] == receiver) {
        queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(position));
        return;
    }
    const auto found = std::find(queue.begin(), queue.end(), receiver);
    if (found != queue.end()) queue.erase(found);
}

// True when a receiver consumed the event or one failed.
template <class E>
bool deliver_exclusive(const E& event) {
    auto& queue = receiver_of<E>::exclusive_queue();
    // By position, reading the queue anew at every step: receivers grab and
    // release while they handle the event.
    for (std::size_t position = 0; position < queue.size(); ++position) {
        receiver_of<E>* receiver = queue[position];
        try {
            if (receiver->handle_event(E(event)) == t_eventreceiver_event_result::event_consumed) return true;
        } catch (...) {
            drop_failed_entry<E>(receiver, position);
            report_receiver_failure("exclusive", kvn_current_exception_text());
            return true;
        }
    }
    return false;
}

template <class E>
void deliver_background(const E& event) {
    const auto& receivers = receiver_of<E>::background_receivers();
    const std::vector<receiver_of<E>*> snapshot(receivers.begin(), receivers.end());
    for (receiver_of<E>* receiver : snapshot) {
        // One destroyed by an earlier receiver has left the set.
        if (!receivers.contains(receiver)) continue;
        try {
            receiver->handle_event(E(event));
        } catch (...) {
            report_receiver_failure("background", kvn_current_exception_text());
        }
    }
}

template <class E>
void dispatch_to_receivers(const E& event) {
    if (!deliver_exclusive(event)) deliver_background(event);
}

}  // namespace

void dispatch_key_to_receivers(kvn_wxkeyevent event) { dispatch_to_receivers(event); }

void dispatch_mouse_to_receivers(wxMouseEvent event) { dispatch_to_receivers(event); }

void dispatch_mouse_to_exclusive_receivers(wxMouseEvent event) { deliver_exclusive(event); }
