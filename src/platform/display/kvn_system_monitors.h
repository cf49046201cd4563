// The monitors as the windowing system describes them, beyond what the
// toolkit's display list tells: output names, the monitor's own name and
// the pixel size of its current mode. On X11 this reads the RandR monitor
// list (RandR 1.5 and later); elsewhere, or without RandR, the list is
// empty and callers keep the toolkit's values.
//
// Threads: any thread (each call opens its own connection to the display).
#pragma once
#include <string>
#include <vector>

struct kvn_system_monitor {
    int x = 0;  // the monitor's rectangle in desktop coordinates
    int y = 0;
    int width = 0;
    int height = 0;
    bool primary = false;
    std::string device_name;    // the output's name ("DP-1"); the monitor's name when it has no output
    std::string friendly_name;  // the monitor's own name
    int mode_width = 0;         // pixels of the current mode (the monitor's size without a mode)
    int mode_height = 0;
    int refresh_hz = 0;      // 0 when not known
    int bits_per_pixel = 0;  // 0 when not known

    bool contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

class kvn_system_monitors {
public:
    // The active monitors in the system's order; empty when the system has
    // no such list (no X display, no RandR 1.5).
    static std::vector<kvn_system_monitor> list();

    // Changing a display's mode is not offered on this system: always
    // false, the caller reports it.
    static bool change_mode(const std::string& device_name, int width, int height, int refresh_hz);
    // Moving a display on the desktop together with its mode size is not
    // offered either: always false, the caller reports it.
    static bool change_settings(const std::string& device_name, int x, int y, int width, int height);
};
