/*
 * Queues one update event to the main canvas and returns without waiting for the redraw.
 */
#include "media/live/kvn_live_redraw.h"

#include <wx/event.h>
#include <wx/window.h>

#include "foundation/system/kvn_shell_state.h"
#include "startup/kvn_custom_events.h"

void request_live_redraw() {
    wxWindow* canvas = kvn_shell::main_canvas();
    if (!canvas) return;
    // The queue takes ownership of the event, so it is not deleted here.
    auto* event = new wxCommandEvent(EVT_KVN_UPDATE_LIVE);
    event->SetString(kvn_update_live_string);
    wxQueueEvent(canvas, event);
}
