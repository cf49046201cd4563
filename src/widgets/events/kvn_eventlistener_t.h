// kvn_eventlistener_t<kvn_wptr<kvn_widget>>: a listener that records every
// widget sent with its event name (each widget once), and turns the
// recording into the preload addresses among those widgets.
//
// Threads: GUI thread only.
#pragma once
#include <set>
#include <string>
#include <vector>

#include "foundation/refs/kvn_wptr.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/events/kvn_eventlistener.h"

template <class T>
class kvn_eventlistener_t;

template <>
class kvn_eventlistener_t<kvn_wptr<kvn_widget>> : public kvn_eventlistener {
public:
    using recorded_set = std::set<kvn_wptr<kvn_widget>, kvn_wptr_identity_order>;

    explicit kvn_eventlistener_t(std::string event_name) : kvn_eventlistener(std::move(event_name)) {}
    ~kvn_eventlistener_t() override = default;

    // Records payload when event_name is this listener's name (same bytes).
    void notify(const std::string& event_name, const kvn_wptr<kvn_widget>& payload) override;

    // The canonical remote-control addresses of the recorded widgets that
    // still exist and are still registered, in recording-set order, as far
    // as they contain "preload" (case-sensitive). Takes a use of the
    // address context for the call.
    std::vector<std::string> preload_addresses() const;

    const recorded_set& recorded_widgets() const { return recorded; }

private:
    recorded_set recorded;
};
