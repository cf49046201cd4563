/*
 * Builds the monitor records by merging the system's monitor list with the toolkit's displays,
 * then answers questions about the desktop from them. Each system monitor is matched to a toolkit
 * display by position; if either list is empty, the toolkit's displays alone are used. Scales are
 * worked out last, once the final sizes are in place. No record is kept between calls, so each
 * query enumerates afresh. Mode changes go to the system layer, and a refusal is reported and
 * returned as false.
 */
#include "foundation/desktop/kvn_monitor_info.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <wx/display.h>

#include "foundation/report/kvn_report.h"
#include "platform/display/kvn_system_monitors.h"

namespace {

// FromUTF8 yields an empty string for malformed UTF-8, so a badly encoded name comes out empty.
std::wstring wide(const std::string& utf8) { return wxString::FromUTF8(utf8).ToStdWstring(); }

// The toolkit's part: geometry, primary flag, content scale and modes.
kvn_monitor_info from_toolkit_display(unsigned index) {
    kvn_monitor_info info;
    const wxDisplay display(index);
    info.index = static_cast<int>(index);
    info.geometry = display.GetGeometry();
    info.primary = display.IsPrimary();
    info.scale_factor = display.GetScaleFactor();
    const wxArrayVideoModes modes = display.GetModes();
    for (std::size_t i = 0; i < modes.GetCount(); ++i) info.video_modes.push_back(modes[i]);
    info.current_mode = display.GetCurrentMode();
    info.device_name = display.GetName().ToStdWstring();
    info.monitor_width = info.geometry.width;
    info.monitor_height = info.geometry.height;
    // When the current mode is unknown (zero), the geometry stands in for it, so set_scale later
    // arrives at 1.0 for that axis.
    info.mode_width = info.current_mode.GetWidth() > 0 ? info.current_mode.GetWidth() : info.geometry.width;
    info.mode_height = info.current_mode.GetHeight() > 0 ? info.current_mode.GetHeight() : info.geometry.height;
    return info;
}

// Zero for a point inside the rectangle. GetRight is the last column inside, x + width - 1: for a
// rectangle at 0 with width 1920, x = 2000 gives dx = 2000 - 1919 = 81. The squares are formed in
// long long because a distance of 50000 would already overflow a 32-bit int.
long long distance_squared(const wxRect& rect, int x, int y) {
    const long long dx = x < rect.x ? rect.x - x : (x >= rect.GetRight() ? x - rect.GetRight() : 0);
    const long long dy = y < rect.y ? rect.y - y : (y >= rect.GetBottom() ? y - rect.GetBottom() : 0);
    return dx * dx + dy * dy;
}

// The toolkit display the point lies on, else the nearest one.
unsigned toolkit_display_at(int x, int y) {
    const int found = wxDisplay::GetFromPoint(wxPoint(x, y));
    if (found != wxNOT_FOUND) return static_cast<unsigned>(found);
    unsigned best = 0;
    long long best_distance = LLONG_MAX;
    for (unsigned i = 0; i < wxDisplay::GetCount(); ++i) {
        const long long d = distance_squared(wxDisplay(i).GetGeometry(), x, y);
        // The strict comparison lets the lowest index win a tie. Without any display the result is
        // still 0, which is no valid index, so callers must make sure that one exists.
        if (d < best_distance) {
            best = i;
            best_distance = d;
        }
    }
    return best;
}

kvn_monitor_info from_system_monitor(const kvn_system_monitor& system) {
    // Probes one pixel inside the monitor's corner rather than the corner itself. Index, content
    // scale and video modes stay as the toolkit gave them; the values the system knows replace the
    // rest below.
    kvn_monitor_info info = from_toolkit_display(toolkit_display_at(system.x + 1, system.y + 1));
    info.geometry = wxRect(system.x, system.y, system.width, system.height);
    info.primary = system.primary;
    info.device_name = wide(system.device_name);
    info.friendly_name = wide(system.friendly_name);
    info.monitor_width = system.width;
    info.monitor_height = system.height;
    info.mode_width = system.mode_width;
    info.mode_height = system.mode_height;
    info.display_settings = {true, system.mode_width, system.mode_height, system.bits_per_pixel, system.refresh_hz};
    // A mode the toolkit already knows is kept; only an unknown one is filled in from the system's
    // values.
    if (info.current_mode.GetWidth() == 0)
        info.current_mode =
            wxVideoMode(system.mode_width, system.mode_height, system.bits_per_pixel, system.refresh_hz);
    return info;
}

// A mode 3840 wide on a monitor 1920 wide gives 2.0. A size of zero leaves the default of 1.0 and
// avoids a division by zero.
void set_scale(kvn_monitor_info& info) {
    if (info.monitor_width > 0) info.scale_x = static_cast<float>(double(info.mode_width) / info.monitor_width);
    if (info.monitor_height > 0) info.scale_y = static_cast<float>(double(info.mode_height) / info.monitor_height);
}

}  // namespace

std::vector<kvn_monitor_info> enumerate_monitors() {
    std::vector<kvn_monitor_info> monitors;
    const std::vector<kvn_system_monitor> system = kvn_system_monitors::list();
    // Both lists must have entries, because from_system_monitor needs a toolkit display to start
    // from.
    if (!system.empty() && wxDisplay::GetCount() > 0) {
        for (const kvn_system_monitor& monitor : system) monitors.push_back(from_system_monitor(monitor));
    } else {
        for (unsigned i = 0; i < wxDisplay::GetCount(); ++i) monitors.push_back(from_toolkit_display(i));
    }
    for (kvn_monitor_info& info : monitors) set_scale(info);
    std::stable_sort(monitors.begin(), monitors.end(),
                     [](const kvn_monitor_info& a, const kvn_monitor_info& b) { return a.geometry.x < b.geometry.x; });
    return monitors;
}

kvn_monitor_info get_monitor_geometry(const wxPoint& point) {
    const std::vector<kvn_monitor_info> monitors = enumerate_monitors();
    if (monitors.empty()) return {};
    for (const kvn_monitor_info& info : monitors)
        if (info.geometry.Contains(point)) return info;
    // After the sort this is a monitor with the greatest left edge, not necessarily the one
    // nearest to the point.
    return monitors.back();
}

wxRect get_desktop_bounds() {
    // Starting at zero is what keeps the origin inside the result. With scales of 1, monitors at x
    // = -1920 (width 1920) and x = 0 (width 2560) give near_x = -1920, far_x = 2560 and a width of
    // 4480.
    double near_x = 0.0, near_y = 0.0, far_x = 0.0, far_y = 0.0;
    for (const kvn_monitor_info& info : enumerate_monitors()) {
        const wxRect& g = info.geometry;
        near_x = std::min<double>(near_x, g.x);
        near_y = std::min<double>(near_y, g.y);
        far_x = std::max<double>(far_x, float(g.x + g.width) * info.scale_x);
        far_y = std::max<double>(far_y, float(g.y + g.height) * info.scale_y);
    }
    return wxRect(static_cast<int>(near_x), static_cast<int>(near_y), static_cast<int>(far_x - near_x),
                  static_cast<int>(far_y - near_y));
}

wxRealPoint get_desktop_size() {
    const wxRect bounds = get_desktop_bounds();
    return wxRealPoint(bounds.width, bounds.height);
}

namespace {

void report_unsupported_change(const std::string& device) {
    KVN_ERROR("S028: Changing the display mode is not supported on this system: " + device);
}

}  // namespace

bool change_display_mode(const kvn_monitor_info& monitor, const wxVideoMode& mode) {
    const std::string device = wxString(monitor.device_name).utf8_string();
    if (kvn_system_monitors::change_mode(device, mode.GetWidth(), mode.GetHeight(), mode.GetRefresh())) return true;
    report_unsupported_change(device);
    return false;
}

bool change_display_settings(const kvn_monitor_info& monitor, int x, int y, int width, int height) {
    // The position is compared with the geometry but the size with the mode, since width and
    // height are mode pixels. A match returns before the system is asked.
    if (monitor.geometry.x == x && monitor.geometry.y == y && monitor.mode_width == width &&
        monitor.mode_height == height)
        return true;
    const std::string device = wxString(monitor.device_name).utf8_string();
    if (kvn_system_monitors::change_settings(device, x, y, width, height)) return true;
    report_unsupported_change(device);
    return false;
}
