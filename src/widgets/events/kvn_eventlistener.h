// kvn_eventlistener: a named observer in the process-wide set `listeners`.
// A listener is in the set from its construction to its destruction.
// Senders call notify_event_listeners with an event name and a widget;
// every listener gets the call and decides by the name whether it cares.
// kvn_widget::setValue sends value_set_event_name with the widget whose
// value was set.
//
// Threads: GUI thread only; the set has no lock.
#pragma once
#include <set>
#include <string>

#include "foundation/refs/kvn_wptr.h"

class kvn_widget;

// The event that kvn_widget::setValue sends.
inline constexpr const char* value_set_event_name = "kvn_widget::setValue";

class kvn_eventlistener {
public:
    explicit kvn_eventlistener(std::string event_name);
    virtual ~kvn_eventlistener();
    kvn_eventlistener(const kvn_eventlistener&) = delete;
    kvn_eventlistener& operator=(const kvn_eventlistener&) = delete;

    const std::string& event_name() const { return event_name_; }

    // Called for every event sent while the listener lives, whatever its
    // name; the listener compares the name with its own.
    virtual void notify(const std::string& event_name, const kvn_wptr<kvn_widget>& payload) = 0;

    // Every live listener, ordered by object identity.
    static const std::set<kvn_eventlistener*>& listeners();

private:
    std::string event_name_;
};

// Notifies every listener, in the set's order. Listeners created or
// destroyed by a notification take part from the next event on (a destroyed
// one is not called again).
void notify_event_listeners(const std::string& event_name, const kvn_wptr<kvn_widget>& payload);
