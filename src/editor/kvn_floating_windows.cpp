/*
 * Collects the windows first and lets the emptiness of that list choose between moving them and
 * falling back to the console and log window.
 */
#include "editor/kvn_floating_windows.h"

#include <wx/dialog.h>
#include <wx/gdicmn.h>
#include <wx/window.h>

#include "foundation/desktop/kvn_js_console_placement.h"
#include "foundation/desktop/kvn_main_frame.h"

namespace {
constexpr int log_window_offset = 10;
}  // namespace

std::vector<wxWindow*> kvn_collect_floating_windows() {
    std::vector<wxWindow*> windows;
    if (wxDialog* dialog = find_active_modal_dialog()) windows.push_back(dialog);
    return windows;
}

void kvn_gather_floating_windows(const wxPoint& screen_point, const log_window_mover& move_log_window) {
    const std::vector<wxWindow*> windows = kvn_collect_floating_windows();
    for (wxWindow* window : windows) window->Move(screen_point);
    if (!windows.empty()) return;
    show_js_console_at(screen_point);
    // Calling an empty std::function throws, hence the test; for the point (200, 100) the mover
    // gets (210, 110).
    if (move_log_window) move_log_window(screen_point + wxPoint(log_window_offset, log_window_offset));
}
