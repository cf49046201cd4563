// Holds the screen saver and display power saving off while the program
// shows its output, on X11: the server's screen-saver timeout and, where the
// server has it, DPMS. Without an X display both calls do nothing and say
// so through available().
//
// Threads: GUI thread (each call opens its own connection to the display;
// the settings are the server's and stay after the connection closes).
#pragma once

class kvn_screen_saver {
public:
    // True when an X display can be opened.
    static bool available();

    // Switches the screen saver on (the timeout saved when it was switched
    // off, else the server's default) or off (timeout 0). False when there
    // is no display to change.
    static bool set_screen_saver_active(bool active);

    // Allows (true) or prevents (false) display power saving through DPMS.
    // True when done or when the server has no DPMS (nothing to prevent);
    // false when there is no display or the server refuses.
    static bool set_display_sleep_allowed(bool allowed);
};
