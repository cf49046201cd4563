// The desktop as the window set-up sees it: the monitors, the rectangle
// that covers them, and moving a monitor or changing its mode. The
// program's desktop is the monitor layer (kvn_monitor_info.h); tests
// hand a fake desktop with monitors of their own.
//
// Callers: the window set-up (kvn_window_setup.h), GUI thread only.
#pragma once
#include <vector>

#include <wx/gdicmn.h>

#include "foundation/desktop/kvn_monitor_info.h"

class kvn_window_setup_desktop {
public:
    virtual ~kvn_window_setup_desktop() = default;
    // Every monitor, in the monitor layer's order.
    virtual std::vector<kvn_monitor_info> monitors() = 0;
    // The bounding rectangle of all monitors.
    virtual wxRect bounds() = 0;
    // Moves the monitor to (x, y) and gives its mode width x height pixels;
    // false (reported) when that cannot be done.
    virtual bool change_display_settings(const kvn_monitor_info& monitor, int x, int y, int width, int height) = 0;
};

// The monitor layer behind kvn_window_setup_desktop.
class kvn_system_desktop : public kvn_window_setup_desktop {
public:
    std::vector<kvn_monitor_info> monitors() override { return enumerate_monitors(); }
    wxRect bounds() override { return get_desktop_bounds(); }
    bool change_display_settings(const kvn_monitor_info& monitor, int x, int y, int width, int height) override {
        return ::change_display_settings(monitor, x, y, width, height);
    }
};
