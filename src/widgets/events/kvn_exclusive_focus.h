// Focus of a control that follows the pointer: it takes (on) or gives up
// exclusive delivery of both mouse and key events together.
#pragma once
#include <wx/event.h>

#include "widgets/events/kvn_mutual_exclusive_eventreceiver.h"
#include "widgets/events/kvn_wxkeyevent.h"

inline void set_exclusive_focus(kvn_mutual_exclusive_eventreceiver<wxMouseEvent>& mouse,
                                kvn_mutual_exclusive_eventreceiver<kvn_wxkeyevent>& keys, bool on) {
    if (on) {
        mouse.grab();
        keys.grab();
    } else {
        mouse.release();
        keys.release();
    }
}
