/*
 * Routes key events to handle_key_event, which consumes none, so handle_event reports each as not
 * consumed and handle_keyevent drops the result.
 */
#include "keystone/kvn_keystone2.h"

t_eventreceiver_event_result kvn_keystone2::handle_event(kvn_wxkeyevent event) {
    return handle_key_event(event) ? t_eventreceiver_event_result::event_consumed
                                   : t_eventreceiver_event_result::event_not_consumed;
}

bool kvn_keystone2::handle_key_event(const kvn_wxkeyevent& /*event*/) { return false; }

void kvn_keystone2::handle_keyevent(const kvn_wxkeyevent& event) { handle_key_event(event); }
