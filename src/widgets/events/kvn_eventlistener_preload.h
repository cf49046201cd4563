// kvn_eventlistener_preload: records every widget whose value is set
// (kvn_widget::setValue sends value_set_event_name) while it lives. A
// preload place makes one when its recording starts and asks it for the
// preload addresses when the recording stops.
#pragma once
#include "widgets/events/kvn_eventlistener_t.h"

class kvn_eventlistener_preload : public kvn_eventlistener_t<kvn_wptr<kvn_widget>> {
public:
    kvn_eventlistener_preload() : kvn_eventlistener_t(value_set_event_name) {}
    ~kvn_eventlistener_preload() override = default;
};
