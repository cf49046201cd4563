/*
 * Converts the main window's rectangle between stored logical units and pixels, and looks up where
 * a dialog should open. Restoring multiplies by the content scale of a display and storing divides
 * by it; both go through main_window_key, so the same flag reaches the same set of settings. Each
 * missing setting falls back to its own default.
 */
#include "foundation/desktop/kvn_window_geometry.h"

#include <cmath>
#include <string>

#include <wx/display.h>
#include <wx/utils.h>
#include <wx/window.h>

#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/config/kvn_settings_paths.h"
#include "foundation/desktop/kvn_main_frame.h"

namespace {

// Picks between the two sets of settings. Reading and writing must pass the same value of last, or
// they touch different keys.
std::string main_window_key(std::string_view key, bool last) {
    return last ? kvn_settings::main_window_last_key(key) : std::string(key);
}

// The content scale of the display that holds the point, 0 when none does.
double scale_at(const wxPoint& point) {
    const int display = wxDisplay::GetFromPoint(point);
    if (display == wxNOT_FOUND) return 0.0;
    return wxDisplay(static_cast<unsigned>(display)).GetScaleFactor();
}

}  // namespace

wxRect restore_main_window_geometry(kvn_config& cfg, bool last) {
    namespace s = kvn_settings;
    const std::string_view section = s::main_window_section;
    const int y =
        cfg.get_int(section, main_window_key(s::windows_mainv7_posy.key, last), s::windows_mainv7_posy.fallback);
    const int x =
        cfg.get_int(section, main_window_key(s::windows_mainv7_posx.key, last), s::windows_mainv7_posx.fallback);
    const int height =
        cfg.get_int(section, main_window_key(s::windows_mainv7_sizey.key, last), s::windows_mainv7_sizey.fallback);
    const int width =
        cfg.get_int(section, main_window_key(s::windows_mainv7_sizex.key, last), s::windows_mainv7_sizex.fallback);
    const double scale = scale_at(wxPoint(x, y));
    // A corner on no display has no scale, so the stored numbers are used unchanged.
    if (scale <= 0.0) return wxRect(x, y, width, height);
    // Positions are cut towards zero while sizes are rounded. At scale 1.5 a stored 101, 50, 801 x
    // 600 becomes 151, 75, 1202 x 900: 151.5 is cut to 151, and 1201.5 is rounded to 1202.
    return wxRect(static_cast<int>(x * scale), static_cast<int>(y * scale),
                  static_cast<int>(std::lround(width * scale)), static_cast<int>(std::lround(height * scale)));
}

void store_main_window_geometry(kvn_config& cfg, const wxRect& rectangle, bool last) {
    namespace s = kvn_settings;
    // Stays in pixels when the corner lies on no display, matching the unscaled case when
    // restoring.
    wxRect logical = rectangle;
    const double scale = scale_at(rectangle.GetTopLeft());
    if (scale > 0.0) {
        logical = wxRect(static_cast<int>(rectangle.x / scale), static_cast<int>(rectangle.y / scale),
                         static_cast<int>(std::lround(rectangle.width / scale)),
                         static_cast<int>(std::lround(rectangle.height / scale)));
    }
    const std::string_view section = s::main_window_section;
    cfg.set_int(section, main_window_key(s::windows_mainv7_posx.key, last), logical.x);
    cfg.set_int(section, main_window_key(s::windows_mainv7_posy.key, last), logical.y);
    cfg.set_int(section, main_window_key(s::windows_mainv7_sizex.key, last), logical.width);
    cfg.set_int(section, main_window_key(s::windows_mainv7_sizey.key, last), logical.height);
}

wxPoint get_dialog_position(kvn_config& cfg, std::string_view dialog_name) {
    // Ctrl gives the user a way to bring back a dialog whose stored place is out of reach. Without
    // a main frame the stored position is used even so.
    if (wxGetKeyState(WXK_CONTROL)) {
        if (wxWindow* frame = get_main_frame()) return frame->GetPosition();
    }
    const std::string section = kvn_settings::dialog_position_section(dialog_name);
    const int y = cfg.get_int(section, kvn_settings::dialog_posy.key, kvn_settings::dialog_posy.fallback);
    const int x = cfg.get_int(section, kvn_settings::dialog_posx.key, kvn_settings::dialog_posx.fallback);
    return wxPoint(x, y);
}
