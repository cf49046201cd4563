// Keys pressed while an output window (or its canvas) has the focus go to
// the main canvas's key handlers, so that a key works the same over an
// output window as over the main canvas. Character events are not passed.
//
// GUI thread only.
#pragma once
#include <functional>

class wxKeyEvent;

// Hands the event to kvnGLCanvas::OnKeyDown / OnKeyUp of the main canvas;
// without a main canvas the event goes on as unhandled.
void kvn_forward_key_down(wxKeyEvent& event);
void kvn_forward_key_up(wxKeyEvent& event);

// Replaces the handlers the keys go to (tests record them); empty members
// restore the main canvas's.
struct kvn_output_key_handlers {
    std::function<void(wxKeyEvent&)> key_down;
    std::function<void(wxKeyEvent&)> key_up;
};
void kvn_set_output_key_handlers(kvn_output_key_handlers handlers);
