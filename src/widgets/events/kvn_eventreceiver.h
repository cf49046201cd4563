// kvn_eventreceiver<E>: an object that receives the main canvas's raw
// toolkit events of type E (wxMouseEvent or kvn_wxkeyevent) outside the
// widget tree's own mouse delivery. Receivers take part through
// kvn_mutual_exclusive_eventreceiver<E>.
#pragma once
#include <cstdint>

enum class t_eventreceiver_event_result : std::int32_t {
    event_consumed = 0,      // delivery stops here
    event_not_consumed = 1,  // delivery goes on
};

template <class E>
class kvn_eventreceiver {
public:
    virtual ~kvn_eventreceiver() = default;

    // Called by the dispatch functions (kvn_eventreceiver_dispatch.h) on
    // the GUI thread, with the receiver's own copy of the event, which it
    // may keep or change. Required. An exception from an exclusive receiver
    // costs it its place in the exclusive queue and ends the delivery; one
    // from a background receiver is reported and the others still get the
    // event.
    virtual t_eventreceiver_event_result handle_event(E event) = 0;
};
