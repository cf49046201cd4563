// Where the script console goes when the operator gathers the floating
// windows at the mouse pointer (Ctrl+Shift over the main canvas). The
// script console installs its placement when it exists; until then the
// placement does nothing.
//
// Threads: GUI thread only (install and call).
#pragma once
#include <functional>

class wxPoint;

// Moves the console's window so that its top-left corner lies at the
// screen point and raises it when it is shown.
using js_console_placement = std::function<void(const wxPoint& screen_point)>;

// Replaces the placement; an empty function restores the default.
void set_js_console_placement(js_console_placement placement);

void show_js_console_at(const wxPoint& screen_point);
