// Delivery of the main canvas's mouse and key events to the event
// receivers (kvn_mutual_exclusive_eventreceiver). The canvas's handlers
// call these whenever ImGui and the input block let an event through; the
// widget tree's own mouse dispatch runs afterwards, whatever the receivers
// answered.
//
// Order: the exclusive queue from the front, each receiver with its own
// copy, until one consumes the event; a receiver that throws loses that
// queue entry and the delivery ends. When nobody consumed the event, every
// background receiver gets its own copy; their answers are ignored, and
// one that throws is reported without keeping the event from the others.
//
// Threads: GUI thread only.
#pragma once
#include <wx/event.h>

#include "widgets/events/kvn_wxkeyevent.h"

void dispatch_key_to_receivers(kvn_wxkeyevent event);
void dispatch_mouse_to_receivers(wxMouseEvent event);
// Only the exclusive queue: the canvas hands a wheel event over ImGui's
// windows to the receivers that took exclusive delivery (a panel drawn in
// ImGui takes it while the pointer is over it); nobody else gets it.
void dispatch_mouse_to_exclusive_receivers(wxMouseEvent event);
