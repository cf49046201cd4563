// The monitors of the desktop: geometry, names, sizes, scale and video
// modes of each, in left-edge order, and the rectangle that covers them.
//
// The toolkit's display list gives geometry, primary flag, content scale
// and modes. Where the windowing system lists its monitors (X11 RandR,
// platform/display/kvn_system_monitors.h), that list decides which monitors exist,
// and each takes the toolkit values of the display it lies on; the system
// also gives the names and the pixel size of the current mode.
//
// Threads: GUI thread.
#pragma once
#include <string>
#include <vector>

#include <wx/gdicmn.h>
#include <wx/vidmode.h>

// The current settings of a display device.
struct kvn_display_settings {
    bool valid = false;  // false until read from the system
    int pixels_width = 0;
    int pixels_height = 0;
    int bits_per_pixel = 0;
    int display_frequency = 0;  // Hz, 0 when not known
};

struct kvn_monitor_info {
    wxRect geometry{0, 0, 0, 0};  // desktop coordinates
    int index = -1;               // the toolkit's display index
    std::wstring device_name;
    std::wstring friendly_name;
    int monitor_width = 0;
    int monitor_height = 0;
    int mode_width = 0;
    int mode_height = 0;
    float scale_x = 1.0f;  // mode width / monitor width
    float scale_y = 1.0f;
    bool primary = false;
    kvn_display_settings display_settings;
    double scale_factor = 0.0;  // the toolkit's content scale (DPI / 96)
    std::vector<wxVideoMode> video_modes;
    wxVideoMode current_mode;  // all zero when not known
};

// Every monitor, ordered by the left edge; equal left edges keep the
// enumeration order.
std::vector<kvn_monitor_info> enumerate_monitors();

// The first monitor (in that order) whose geometry contains the point; the
// last monitor when none does; a default record when there is no monitor.
kvn_monitor_info get_monitor_geometry(const wxPoint& point);

// The rectangle covering every monitor and the origin.
wxRect get_desktop_bounds();
wxRealPoint get_desktop_size();

// Changing a display's mode is not supported here: reports it through
// KVN_ERROR and returns false.
bool change_display_mode(const kvn_monitor_info& monitor, const wxVideoMode& mode);

// Moves the monitor to (x, y) on the desktop and gives its current mode
// width x height pixels, for the running session only (there is no lasting
// variant). Settings equal to the monitor's present ones need no change and
// give true. Any real change is not supported here: reported through
// KVN_ERROR, false.
bool change_display_settings(const kvn_monitor_info& monitor, int x, int y, int width, int height);
