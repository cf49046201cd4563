// kvn_display_record: one display as an output proxy sees it: a system
// monitor (from the monitor enumeration) or an output window (its position,
// client size and title). The monitor proxies' edits (position, size, mode)
// are made on the record and reach the system only through "Change".
#pragma once
#include <cstddef>
#include <vector>

#include <wx/string.h>
#include <wx/vidmode.h>

#include "foundation/desktop/kvn_monitor_info.h"

struct kvn_display_record {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int display_number = -1;  // monitors: the enumeration order
    wxString device_name;     // monitors: device name; output windows: title
    wxString friendly_name;
    float pixel_scale_x = 1.0f;
    bool is_primary = false;
    double scale_factor = 0.0;
    std::vector<wxVideoMode> video_modes;
    wxVideoMode current_mode;
    // Monitors: the enumeration's description (for the display changes).
    kvn_monitor_info monitor;
    // Output windows: the window's place in the list of output windows.
    bool has_window = false;
    std::size_t window_index = 0;
};
