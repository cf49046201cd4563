/*
 * Keeps the process-wide set that listeners join on construction and leave on destruction, and
 * passes each event to its members in turn.
 */
#include "widgets/events/kvn_eventlistener.h"

#include <utility>
#include <vector>

namespace {

std::set<kvn_eventlistener*>& listener_set() {
    static std::set<kvn_eventlistener*> listeners;
    return listeners;
}

}  // namespace

kvn_eventlistener::kvn_eventlistener(std::string event_name) : event_name_(std::move(event_name)) {
    listener_set().insert(this);
}

kvn_eventlistener::~kvn_eventlistener() { listener_set().erase(this); }

const std::set<kvn_eventlistener*>& kvn_eventlistener::listeners() { return listener_set(); }

void notify_event_listeners(const std::string& event_name, const kvn_wptr<kvn_widget>& payload) {
    const auto& live = listener_set();
    if (live.empty()) return;
    // A notify may erase listeners, which would invalidate an iterator over the set itself; live
    // is therefore asked before each copied pointer is used.
    const std::vector<kvn_eventlistener*> snapshot(live.begin(), live.end());
    for (kvn_eventlistener* listener : snapshot) {
        if (live.contains(listener)) listener->notify(event_name, payload);
    }
}
