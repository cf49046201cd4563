// kvn_show_splash: the start-up's splash: when "/windows/misc/" "showsplash"
// allows it and the picture "kvn_splash.bmp" of the program's folder loads,
// the picture is scaled for the primary display, the name, edition and
// version are drawn onto it, and kvnSplashScreen shows it (8 s, no parent,
// shaped by its black). A missing or unreadable picture means no splash and
// no report. Pending events are processed until the splash has been painted
// (a window manager maps it a moment after it is shown, and nothing paints
// it while the start-up goes on), at most kvn_splash_paint_wait_ms.
//
// GUI thread only.
#pragma once
#include <wx/string.h>

class kvn_config;
class kvnSplashScreen;

// The splash's picture file in the program's folder.
inline constexpr const char* kvn_splash_picture_name = "kvn_splash.bmp";
// How long the splash shows without input.
inline constexpr int kvn_splash_timeout_ms = 8000;
// The longest the start-up waits for the splash's first paint.
inline constexpr int kvn_splash_paint_wait_ms = 300;

// folder: the program's folder. The splash, or null.
kvnSplashScreen* kvn_show_splash(kvn_config& config, const wxString& folder);
