// Remembered places of the main window and of dialogs. The settings hold
// logical (96 DPI) units; windows are placed in pixels, converted with the
// content scale of the display that holds the window's top left corner.
//
// Threads: GUI thread.
#pragma once
#include <string_view>

#include <wx/gdicmn.h>

class kvn_config;

// The main window rectangle from /windows/mainV7/; last selects the
// geometry remembered at the last close ("lastposX" ...) instead of the one
// chosen in the window settings.
wxRect restore_main_window_geometry(kvn_config& config, bool last);
void store_main_window_geometry(kvn_config& config, const wxRect& rectangle, bool last);

// Where to open the named dialog: its stored position in "/dialog" + name +
// "/", or the main frame's position while Ctrl is held down.
wxPoint get_dialog_position(kvn_config& config, std::string_view dialog_name);
