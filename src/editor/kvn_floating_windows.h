// Gathering the floating windows at the mouse pointer: while Ctrl+Shift is
// held, the main canvas's idle handler brings the modal dialog shown at the
// moment to the pointer, or else the script console and the log window, so
// that a window lost on another screen can be fetched.
//
// Threads: GUI thread only.
#pragma once
#include <functional>
#include <vector>

class wxPoint;
class wxWindow;

// The windows to gather: the modal dialog shown at the moment when there
// is one (find_active_modal_dialog), otherwise none.
std::vector<wxWindow*> kvn_collect_floating_windows();

// With floating windows: each is moved so that its top-left corner lies at
// the screen point, keeping its size. Without: the script console goes to
// the point (show_js_console_at) and the log window's frame 10 pixels right
// of and below it (move_log_window, the application's, which also decides
// whether a closed log window opens; none when empty).
using log_window_mover = std::function<void(const wxPoint& screen_point)>;
void kvn_gather_floating_windows(const wxPoint& screen_point, const log_window_mover& move_log_window = {});
