/*
 * Routes each key event to a replacement handler if one is set, otherwise to the main canvas,
 * otherwise onwards through Skip.
 */
#include "outwin/kvn_output_key_forwarding.h"

#include <utility>

#include <wx/event.h>

#include "app/kvnGLCanvas.h"

namespace {

kvn_output_key_handlers& replaced() {
    static kvn_output_key_handlers handlers;
    return handlers;
}

}  // namespace

void kvn_forward_key_down(wxKeyEvent& event) {
    if (replaced().key_down) {
        replaced().key_down(event);
    } else if (kvnGLCanvas* canvas = kvn_main_canvas()) {
        canvas->OnKeyDown(event);
    } else {
        event.Skip();
    }
}

void kvn_forward_key_up(wxKeyEvent& event) {
    if (replaced().key_up) {
        replaced().key_up(event);
    } else if (kvnGLCanvas* canvas = kvn_main_canvas()) {
        canvas->OnKeyUp(event);
    } else {
        event.Skip();
    }
}

// Both members are replaced together, yet each is tested separately: setting only key_down leaves
// key_up with the main canvas.
void kvn_set_output_key_handlers(kvn_output_key_handlers handlers) { replaced() = std::move(handlers); }
