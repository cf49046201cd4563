// Settings that tie the program to the desktop: the wheel direction, the
// swap interval of OpenGL output, and the screen saver and display sleep.
//
// Threads: GUI thread (set_power_management changes the desktop session's
// settings, which last until the exit switches them back).
#pragma once

class kvn_config;

// /windows/misc/ reverse_mousewheel, and -1.0 or 1.0 from it.
bool is_mousewheel_reversed(kvn_config& config);
float get_wheel_direction(kvn_config& config);

// Sets the current GL context's swap interval from /performance/ vsync
// (1 on, 0 off). Without a swap-control extension it does nothing.
void apply_vsync_setting(kvn_config& config);

// on false: unless /stability/ power_management is 0, switches the screen
// saver off and keeps the displays awake. on true: switches both back.
// Reports "S013: Cannot set screen saver" or "S014: Cannot set display
// power off prevention flag" when the desktop refuses; without a desktop
// that offers these it logs one note and does nothing.
void set_power_management(kvn_config& config, bool on);

// Keyboard set-up at start-up: nothing to do on this system.
void setup_keyboard(bool enabled);
